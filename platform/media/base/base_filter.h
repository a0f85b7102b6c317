// Base classes for filters and pins. Pins are owned by their filter and share its count.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/sync.h"
#include "platform/media/base/media_sample.h"
#include "platform/media/base/output_queue.h"
#include "platform/media/core/interfaces.h"

class CBasePin;

class CBaseFilter : public IBaseFilter {
 public:
  CBaseFilter(std::string name, const CLSID& clsid);
  virtual ~CBaseFilter();
  CBaseFilter(const CBaseFilter&) = delete;
  CBaseFilter& operator=(const CBaseFilter&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refs_.Increment(); }
  ULONG Release() override;

  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
  HRESULT SetSyncSource(IReferenceClock* clock) override;
  HRESULT GetSyncSource(IReferenceClock** clock) override;

  HRESULT EnumPins(IEnumPins** pins) override;
  HRESULT QueryFilterInfo(FILTER_INFO* info) override;
  HRESULT JoinFilterGraph(IFilterGraph* graph, const char* name) override;
  HRESULT GetClassID(CLSID* clsid) override;

  virtual int GetPinCount() = 0;
  virtual CBasePin* GetPin(int index) = 0;

  // Sends an event to the graph (EC_COMPLETE, EC_ERRORABORT, ...). S_FALSE when not in a graph.
  HRESULT NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
  FILTER_STATE CurrentState() const { return state_.load(); }
  // The reference time that stream time 0 corresponds to (set by Run).
  REFERENCE_TIME StartTime() const { return start_.load(); }
  // Stream time now, or false without a clock.
  bool StreamTime(REFERENCE_TIME* now);
  IFilterGraph* Graph() const { return graph_; }
  const std::string& Name() const { return name_; }
  CCritSec* FilterLock() { return &filterLock_; }

 protected:
  // Further interfaces of a derived filter (called for anything but IUnknown/IMediaFilter/IBaseFilter).
  virtual HRESULT QueryOther(REFIID iid, void** out);
  void TellPinsRunning(bool running);

  // filterLock_ serialises state changes, graph joins and pin connections (the pins take it
  // through FilterLock()); the state and start time are atomic for the streaming threads.
  CCritSec filterLock_;
  std::atomic<FILTER_STATE> state_{State_Stopped};
  std::atomic<REFERENCE_TIME> start_{0};
  ComPtr<IReferenceClock> clock_;

 private:
  RefCount refs_{0};
  std::string name_;
  CLSID clsid_;
  IFilterGraph* graph_ = nullptr;  // the graph owns the filter, not the reverse
  // The graph's event sink, not counted either: the graph stops and joins every streaming
  // thread before it goes, while a counted reference taken on a streaming thread could end
  // the graph there (its teardown would then join that very thread).
  std::atomic<IMediaEventSink*> sink_{nullptr};
};

class CBasePin : public IPin {
 public:
  CBasePin(CBaseFilter* filter, std::string name, PIN_DIRECTION dir);
  virtual ~CBasePin() = default;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return filter_->AddRef(); }
  ULONG Release() override { return filter_->Release(); }

  HRESULT Connect(IPin* receivePin, const CMediaType* mt) override;
  HRESULT ReceiveConnection(IPin* connector, const CMediaType& mt) override;
  HRESULT Disconnect() override;
  HRESULT ConnectedTo(IPin** pin) override;
  HRESULT ConnectionMediaType(CMediaType* mt) override;
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* dir) override;
  HRESULT QueryAccept(const CMediaType& mt) override;
  HRESULT EnumMediaTypes(std::vector<CMediaType>* types) override;
  HRESULT EndOfStream() override { return S_OK; }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  // Type negotiation hooks.
  virtual HRESULT CheckMediaType(const CMediaType& mt) = 0;
  // S_OK with *mt filled, S_FALSE past the last type.
  virtual HRESULT GetMediaType(int position, CMediaType* mt);
  virtual HRESULT SetMediaType(const CMediaType& mt);
  virtual HRESULT CheckConnect(IPin* pin);
  virtual HRESULT CompleteConnect(IPin* receivePin);
  virtual HRESULT BreakConnect();
  // State changes of the filter.
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive() { return S_OK; }
  // The filter starts or stops running (it is paused otherwise, while the pin is active).
  virtual void Running(bool) {}

  bool IsConnected() const { return connected_.Get() != nullptr; }
  IPin* GetConnected() const { return connected_.Get(); }
  const CMediaType& CurrentMediaType() const { return mt_; }
  CBaseFilter* Filter() const { return filter_; }
  // Stream time at which the segment ends (samples at or past it are not shown), or
  // kOpenSegmentStop.
  REFERENCE_TIME SegmentEndStreamTime() const;
  double SegmentRate() const { return segmentRate_; }

 protected:
  virtual HRESULT QueryOther(REFIID iid, void** out);
  HRESULT AgreeMediaType(IPin* receivePin, const CMediaType* partial);
  HRESULT AttemptConnection(IPin* receivePin, const CMediaType& mt);

  CBaseFilter* filter_;
  std::string name_;
  PIN_DIRECTION dir_;
  ComPtr<IPin> connected_;
  CMediaType mt_;
  REFERENCE_TIME segmentStart_ = 0;
  REFERENCE_TIME segmentStop_ = 0;
  double segmentRate_ = 1.0;
};

class CBaseInputPin : public CBasePin, public IMemInputPin {
 public:
  CBaseInputPin(CBaseFilter* filter, std::string name) : CBasePin(filter, std::move(name), PINDIR_INPUT) {}

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return CBasePin::AddRef(); }
  ULONG Release() override { return CBasePin::Release(); }

  // Default: S_FALSE while flushing, VFW_E_WRONG_STATE while stopped, else S_OK.
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT ReceiveCanBlock() override { return S_OK; }
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT EndOfStream() override;

 protected:
  HRESULT CheckStreaming();
  std::atomic<bool> flushing_{false};
};

class CBaseOutputPin : public CBasePin {
 public:
  CBaseOutputPin(CBaseFilter* filter, std::string name) : CBasePin(filter, std::move(name), PINDIR_OUTPUT) {}

  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;
  void Running(bool running) override;
  HRESULT ReceiveConnection(IPin*, const CMediaType&) override { return E_UNEXPECTED; }

  // Buffers the downstream pin will receive: count (0: no limit) and size.
  virtual HRESULT DecideBufferSize(LONG* count, LONG* size) = 0;

  HRESULT GetDeliveryBuffer(IMediaSample** sample);
  // Allocates, fills and delivers a sample with the given bytes and times (`showingTime`: the
  // start is when its picture is shown).
  HRESULT DeliverBytes(const BYTE* data, LONG length, const REFERENCE_TIME* start, const REFERENCE_TIME* stop,
                       bool sync, bool discontinuity = false, bool showingTime = false);
  HRESULT Deliver(IMediaSample* sample);
  HRESULT DeliverEndOfStream();
  HRESULT DeliverBeginFlush();
  HRESULT DeliverEndFlush();
  HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  // From the next activation on, deliveries go through a queue with a thread of its own, so
  // the filter can work up to `highWater` samples ahead of its downstream pin (0: directly),
  // or more, up to `mostHighWater`, once the downstream pin has fallen behind (see
  // COutputQueue). `holdWhilePaused`: no further than the sample downstream shows while the
  // filter is paused (for the pin before a renderer). Set while stopped.
  void SetDeliveryQueue(std::size_t highWater, std::size_t lowWater, std::size_t mostHighWater = 0,
                        bool holdWhilePaused = false);

 protected:
  ComPtr<CMemAllocator> allocator_;
  ComPtr<IMemInputPin> input_;

 private:
  std::size_t queueHigh_ = 0, queueLow_ = 0, queueMost_ = 0;
  bool holdWhilePaused_ = false;
  std::unique_ptr<COutputQueue> deliveryQueue_;
};

// Enumerates a filter's pins in order.
class CEnumPins final : public IEnumPins {
 public:
  explicit CEnumPins(CBaseFilter* filter);
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refs_.Increment(); }
  ULONG Release() override;
  HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;

 private:
  ~CEnumPins() = default;
  RefCount refs_{0};
  ComPtr<IBaseFilter> filter_;
  CBaseFilter* base_;
  int position_ = 0;
};

// Answers IMediaSeeking by asking the pin connected to `pin` (upstream).
class CPosPassThru final : public IMediaSeeking {
 public:
  // `owner` gives this object its count (a pin or filter that holds it as a member).
  CPosPassThru(IUnknown* owner, CBasePin* pin) : owner_(owner), pin_(pin) {}
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }

  HRESULT GetCapabilities(DWORD* capabilities) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetCurrentPosition(LONGLONG* position) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;

 private:
  ComPtr<IMediaSeeking> Upstream();
  IUnknown* owner_;
  CBasePin* pin_;
};

// True for answers of a downstream pin that mean it is flushing or being stopped (the stream
// goes on elsewhere), false for a real failure, which the source reports as EC_ERRORABORT
// before it ends the stream.
bool IsFlushOrStopResult(HRESULT hr);

// Helpers for enumeration without the boilerplate.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter);
std::vector<ComPtr<IBaseFilter>> FiltersOf(IFilterGraph* graph);
PIN_DIRECTION DirectionOf(IPin* pin);
ComPtr<IBaseFilter> FilterOfPin(IPin* pin);
