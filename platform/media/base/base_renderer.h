// Base renderer: one input pin; presents samples at their stream time on the graph's clock,
// holds the first sample while paused (the cued picture), steps frames, and reports
// EC_COMPLETE when the end of its stream has been played.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/media/base/base_filter.h"

class CBaseRenderer;

class CRendererInputPin : public CBaseInputPin {
 public:
  CRendererInputPin(CBaseRenderer* renderer, std::string name);
  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType& mt) override;
  HRESULT CompleteConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  CBaseRenderer* renderer_;
};


class CBaseRenderer : public CBaseFilter, public IRendererTiming {
 public:
  CBaseRenderer(std::string name, const CLSID& clsid);
  ~CBaseRenderer() override;

  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseFilter::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseFilter::AddRef(); }
  ULONG Release() override { return CBaseFilter::Release(); }

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
  HRESULT GetLastPresented(REFERENCE_TIME* streamTime) override;

  // Derived renderers.
  virtual HRESULT CheckMediaType(const CMediaType& mt) = 0;
  virtual HRESULT GetMediaType(int, CMediaType*) { return S_FALSE; }
  virtual HRESULT SetMediaType(const CMediaType&) { return S_OK; }
  virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;
  // A sample shown while paused (the cued picture, or a stepped frame). Default: nothing.
  virtual void OnReceiveFirstSample(IMediaSample*) {}
  // How far ahead of its time the sample starting at `start` is rendered (audio queues
  // ahead). 100 ns units.
  virtual REFERENCE_TIME RenderLead(REFERENCE_TIME /*start*/) const { return 0; }
  // Samples are not waited for on the clock (a capture sink renders at once).
  virtual bool ScheduleOnClock() const { return true; }
  virtual void OnStartStreaming() {}
  virtual void OnStopStreaming() {}
  virtual void OnFlush() {}
  virtual void OnEndOfStream() {}

  // Frame stepping while paused: the next `frames` samples are shown, then EC_STEP_COMPLETE.
  // After a flush (a seek) the new position's picture comes first and is no step.
  HRESULT Step(DWORD frames);
  HRESULT CancelStep();
  bool CanStep() const;
  CRendererInputPin* Input() { return input_.get(); }

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  friend class CRendererInputPin;
  HRESULT Receive(IMediaSample* sample);
  HRESULT EndOfStream();
  void BeginFlush();
  void EndFlush();
  // Waits until stream time reaches `due` while running; false when woken by flush, stop or pause.
  bool WaitForTime(std::unique_lock<std::mutex>& lock, REFERENCE_TIME due);
  void SendCompleteLocked(std::unique_lock<std::mutex>& lock);
  void NewSegmentLocked();

  std::unique_ptr<CRendererInputPin> input_;
  CPosPassThru seeking_;
  // Guarded by mutex_ (the ...Locked helpers and WaitForTime take the holding lock):
  std::mutex mutex_;
  std::condition_variable cv_;
  bool flushing_ = false;
  bool haveCue_ = false;      // a sample is held while paused
  bool cueShown_ = false;     // ... and has been shown
  bool endOfStream_ = false;  // received, EC_COMPLETE not yet sent
  bool completeSent_ = false;
  bool stepping_ = false;
  DWORD stepsLeft_ = 0;
  bool afterFlush_ = false;  // nothing was shown since a flush (a seek)
  REFERENCE_TIME lastStop_ = 0;
  REFERENCE_TIME lastPresented_ = -1;
  unsigned generation_ = 0;  // changes on every state change and flush
  // Ends are reported under reportMutex_ (taken before mutex_, never while holding it) and
  // only for the segment they were decided in; flush and stop start a new one.
  std::mutex reportMutex_;
  unsigned segment_ = 0;
};
