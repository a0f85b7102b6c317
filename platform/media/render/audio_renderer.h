// The audio renderer: plays PCM on the platform's wave output back end ($MORVANE_AUDIO),
// opened when the graph pauses and closed when it stops. Volume and balance are applied in
// software. Rates other than 1.0 are played muted (the clock still advances).
// Its reference clock is the system clock steered gently towards what the output has
// really played, so pictures follow the sound on a device whose rate drifts.
// A block that follows on from the sound already written goes to the output as soon as it
// has room (the output's own pace keeps it in time); the first block, and one after a gap,
// waits on the clock until shortly before its time. The writer sleeps until the output has
// room for this block and the next, so a wake-up usually writes two blocks.
// The end of the stream is reported once the output has played everything written, so a
// stop that follows the report cuts nothing off, however late the output runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/pcm_sink.h"
#include "platform/base/mutex.h"
#include "platform/media/base/base_renderer.h"

inline constexpr CLSID CLSID_AudioRenderer = MakeGuid("{E8C5D27A-1946-4B03-A7F2-6C9D0B31E85F}");

// Volume word (low: left, high: right, 0..0xFFFF) for a volume in hundredths of a decibel
// (-10000..0) and a balance (-10000 left only .. 10000 right only).
DWORD VolumeWordsFor(LONG volume, LONG balance);

class CAudioRenderer final : public CBaseRenderer, public IBasicAudio, public IReferenceClock {
 public:
  CAudioRenderer();
  ~CAudioRenderer() override;
  HRESULT QueryInterface(REFIID iid, void** out) override { return CBaseRenderer::QueryInterface(iid, out); }
  ULONG AddRef() override { return CBaseRenderer::AddRef(); }
  ULONG Release() override { return CBaseRenderer::Release(); }

  HRESULT CheckMediaType(const CMediaType& mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  REFERENCE_TIME RenderLead(REFERENCE_TIME start) const override;
  void OnStartStreaming() override;
  void OnStopStreaming() override;
  void OnFlush() override;
  void OnEndOfStream() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;

  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;
  HRESULT GetTime(REFERENCE_TIME* time) override;

 protected:
  HRESULT QueryOther(REFIID iid, void** out) override;

 private:
  // Writes every frame unless aborted, waiting for room; paused, it waits for Run. False
  // when not everything went to the output (aborted, or no output).
  bool Write(const BYTE* data, std::size_t frames);
  // Sleeps until the output is likely to have room for `wanted` frames (it has `room`), or
  // until an abort, a pause or a run.
  void WaitForRoom(std::size_t wanted, std::size_t room);
  // Waits until the output has played every frame written; a flush or stop ends the wait,
  // a pause holds it, and an output that stops playing for two seconds gives it up.
  void PlayOut();
  void Abort();  // wakes a writer waiting for room
  void SetWriterPaused(bool paused);
  // Moves the clock a little towards the position the output has really played.
  void SteerClock();

  platform::Mutex sinkMutex_;
  std::unique_ptr<platform::audio::IPcmSink> sink_ GUARDED_BY(sinkMutex_);
  platform::audio::PcmFormat format_;
  std::uint64_t framesWritten_ GUARDED_BY(sinkMutex_) = 0;  // under sinkMutex_: since the output opened or dropped
  std::atomic<bool> abort_{false};
  platform::Mutex abortMutex_;
  std::condition_variable abortCv_;
  bool writerPaused_ GUARDED_BY(abortMutex_) = false;  // under abortMutex_
  // Stream time where the sound written since the start or the last flush ends; -1: none.
  std::atomic<REFERENCE_TIME> writtenUntil_{-1};
  std::atomic<LONG> volume_{0};
  std::atomic<LONG> balance_{0};
  std::vector<BYTE> scratch_;
  platform::Mutex clockMutex_;
  REFERENCE_TIME clockOffset_ GUARDED_BY(clockMutex_) = 0;     // added to the system clock
  REFERENCE_TIME lastClockTime_ GUARDED_BY(clockMutex_) = 0;   // the clock never goes back
  REFERENCE_TIME firstWritten_ GUARDED_BY(clockMutex_) = -1;   // stream time when the output started to sound
};
