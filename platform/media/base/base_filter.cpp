/*
 * Implements the shared machinery of filters and pins: reference counting in which every pin
 * forwards to its filter, the Stopped/Paused/Running state machine that activates, runs and
 * deactivates connected pins, and media-type negotiation between an output and an input pin. An
 * output pin creates its own allocator on connection and delivers samples either straight to the
 * peer's IMemInputPin or through an optional COutputQueue thread. Connection and state changes
 * hold the filter lock, while streaming calls read only the atomic state and flushing flags. A pin
 * enumerator, a seeking pass-through and enumeration helpers complete it.
 */
#include "platform/media/base/base_filter.h"

#include <cstring>

CBaseFilter::CBaseFilter(std::string name, const CLSID& clsid) : name_(std::move(name)), clsid_(clsid) {}

CBaseFilter::~CBaseFilter() = default;

// The three filter interfaces all map to IBaseFilter; anything else goes to the QueryOther hook,
// which derived filters extend, as the file source does for IFileSourceFilter.
HRESULT CBaseFilter::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IBaseFilter || iid == IID_IMediaFilter) {
    *out = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
  }
  return QueryOther(iid, out);
}

HRESULT CBaseFilter::QueryOther(REFIID, void** out) {
  *out = nullptr;
  return E_NOINTERFACE;
}

// Pins forward their counts here, so the last Release through any pin deletes the filter together
// with the pins it owns.
ULONG CBaseFilter::Release() {
  const ULONG left = refs_.Decrement();
  if (left == 0) delete this;
  return left;
}

// Connected pins are deactivated only on a real transition, so a repeated Stop leaves them alone;
// the state becomes Stopped either way.
HRESULT CBaseFilter::Stop() {
  CAutoLock lock(&filterLock_);
  if (state_ != State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i)
      if (CBasePin* pin = GetPin(i); pin && pin->IsConnected()) pin->Inactive();
  }
  state_ = State_Stopped;
  return S_OK;
}

HRESULT CBaseFilter::Pause() {
  CAutoLock lock(&filterLock_);
  // Only the step out of Stopped activates pins, in index order; if one fails the state stays
  // Stopped and the error is returned.
  if (state_ == State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i) {
      CBasePin* pin = GetPin(i);
      if (!pin || !pin->IsConnected()) continue;
      if (HRESULT hr = pin->Active(); FAILED(hr)) return hr;
    }
  }
  if (state_ == State_Running) TellPinsRunning(false);
  state_ = State_Paused;
  return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start) {
  CAutoLock lock(&filterLock_);
  // From Stopped this passes through Pause first, which takes filterLock_ again on the thread that
  // already holds it.
  if (state_ == State_Stopped)
    if (HRESULT hr = Pause(); FAILED(hr)) return hr;
  start_ = start;
  // Taken after the possible Pause, so a repeated Run while running only moves the start time and
  // does not signal the pins again.
  const bool starting = state_ != State_Running;
  state_ = State_Running;
  if (starting) TellPinsRunning(true);
  return S_OK;
}

void CBaseFilter::TellPinsRunning(bool running) {
  for (int i = 0; i < GetPinCount(); ++i)
    if (CBasePin* pin = GetPin(i); pin && pin->IsConnected()) pin->Running(running);
}

HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  *state = state_;
  return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock) {
  CAutoLock lock(&filterLock_);
  clock_ = ComPtr<IReferenceClock>(clock);
  return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  CAutoLock lock(&filterLock_);
  *clock = clock_.Get();
  if (*clock) (*clock)->AddRef();
  return S_OK;
}

// The clock is copied under the lock but read outside it, so a slow GetTime cannot block state
// changes. Example: start 10,000,000 and clock 15,000,000 give stream time 5,000,000.
bool CBaseFilter::StreamTime(REFERENCE_TIME* now) {
  ComPtr<IReferenceClock> clock;
  {
    CAutoLock lock(&filterLock_);
    clock = clock_;
  }
  REFERENCE_TIME t = 0;
  if (!clock || FAILED(clock->GetTime(&t))) return false;
  *now = t - start_;
  return true;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** pins) {
  if (!pins) return E_POINTER;
  *pins = new CEnumPins(this);
  (*pins)->AddRef();
  return S_OK;
}

// The caller gets a counted graph reference even though the filter itself holds graph_ uncounted.
HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  info->achName = name_;
  info->pGraph = graph_;
  if (graph_) graph_->AddRef();
  return S_OK;
}

// Leaving a graph (null) clears both graph_ and sink_; the name is replaced only when one is
// given.
HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, const char* name) {
  CAutoLock lock(&filterLock_);
  graph_ = graph;
  IMediaEventSink* sink = nullptr;
  // QueryInterface added a reference, which is dropped at once so sink_ stays uncounted.
  if (graph && SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink))) && sink)
    sink->Release();  // kept uncounted, as the graph itself
  sink_ = sink;
  if (name) name_ = name;
  return S_OK;
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = clsid_;
  return S_OK;
}

HRESULT CBaseFilter::NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2) {
  IMediaEventSink* sink = sink_;
  if (!sink) return S_FALSE;
  // For completion events param2 is overwritten with this filter's IBaseFilter, whatever the
  // caller passed.
  if (code == EC_COMPLETE || code == EC_STEP_COMPLETE) {
    // The graph counts completions per renderer.
    param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
  }
  return sink->Notify(code, param1, param2);
}

// ---- pins ----

CBasePin::CBasePin(CBaseFilter* filter, std::string name, PIN_DIRECTION dir)
    : filter_(filter), name_(std::move(name)), dir_(dir) {}

HRESULT CBasePin::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IPin) {
    *out = static_cast<IPin*>(this);
    AddRef();
    return S_OK;
  }
  return QueryOther(iid, out);
}

HRESULT CBasePin::QueryOther(REFIID, void** out) {
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CBasePin::GetMediaType(int, CMediaType*) { return S_FALSE; }

HRESULT CBasePin::SetMediaType(const CMediaType& mt) {
  mt_ = mt;
  return S_OK;
}

HRESULT CBasePin::CheckConnect(IPin* pin) {
  PIN_DIRECTION other;
  // A failed direction query or a peer of the same direction both refuse the connection.
  if (FAILED(pin->QueryDirection(&other)) || other == dir_) return VFW_E_CANNOT_CONNECT;
  return S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }
HRESULT CBasePin::BreakConnect() { return S_OK; }

HRESULT CBasePin::Connect(IPin* receivePin, const CMediaType* mt) {
  if (!receivePin) return E_POINTER;
  // The lock is held for the whole negotiation, so the state cannot leave Stopped in the middle of
  // it.
  CAutoLock lock(filter_->FilterLock());
  if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (filter_->CurrentState() != State_Stopped) return VFW_E_WRONG_STATE;
  if (HRESULT hr = CheckConnect(receivePin); FAILED(hr)) return hr;
  return AgreeMediaType(receivePin, mt);
}

// Our types are filtered by the partial type, and a partial type with a concrete format is tried
// first. Example: receiver offers A then B, ours are X then Y: A is tried against X and Y, then B,
// and only then X and Y on their own.
HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* partial) {
  std::vector<CMediaType> own;
  for (int i = 0;; ++i) {
    CMediaType mt;
    if (GetMediaType(i, &mt) != S_OK) break;
    if (!partial || partial->MatchesPartial(mt)) own.push_back(std::move(mt));
  }
  if (partial && partial->formattype != GUID{} && partial->formattype != FORMAT_None)
    own.insert(own.begin(), *partial);
  // First what the receiver asks for, in its order; then ours, in our order.
  std::vector<CMediaType> wanted;
  receivePin->EnumMediaTypes(&wanted);
  for (const CMediaType& w : wanted)
    for (const CMediaType& mt : own)
      if (w.MatchesPartial(mt) && SUCCEEDED(AttemptConnection(receivePin, mt))) return S_OK;
  for (const CMediaType& mt : own)
    if (SUCCEEDED(AttemptConnection(receivePin, mt))) return S_OK;
  return VFW_E_CANNOT_CONNECT;
}

// connected_ and mt_ are set before ReceiveConnection so CompleteConnect can rely on them; every
// failure undoes both and calls BreakConnect.
HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType& mt) {
  if (CheckMediaType(mt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  connected_ = ComPtr<IPin>(receivePin);
  SetMediaType(mt);
  HRESULT hr = receivePin->ReceiveConnection(this, mt);
  if (SUCCEEDED(hr)) {
    hr = CompleteConnect(receivePin);
    if (SUCCEEDED(hr)) return S_OK;
    receivePin->Disconnect();
  }
  BreakConnect();
  connected_.Reset();
  mt_ = CMediaType();
  return FAILED(hr) ? hr : VFW_E_CANNOT_CONNECT;
}

// The receiving side does no negotiation: it accepts or refuses exactly the type it is given,
// after the same checks as Connect.
HRESULT CBasePin::ReceiveConnection(IPin* connector, const CMediaType& mt) {
  if (!connector) return E_POINTER;
  CAutoLock lock(filter_->FilterLock());
  if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (filter_->CurrentState() != State_Stopped) return VFW_E_WRONG_STATE;
  if (HRESULT hr = CheckConnect(connector); FAILED(hr)) return hr;
  if (CheckMediaType(mt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  connected_ = ComPtr<IPin>(connector);
  SetMediaType(mt);
  if (HRESULT hr = CompleteConnect(connector); FAILED(hr)) {
    BreakConnect();
    connected_.Reset();
    mt_ = CMediaType();
    return hr;
  }
  return S_OK;
}

// Only this side is cleared; the peer is not told, so each pin of a pair is disconnected
// separately.
HRESULT CBasePin::Disconnect() {
  CAutoLock lock(filter_->FilterLock());
  if (!IsConnected()) return S_FALSE;
  BreakConnect();
  connected_.Reset();
  mt_ = CMediaType();
  return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  *pin = connected_.Get();
  if (!*pin) return VFW_E_NOT_CONNECTED;
  (*pin)->AddRef();
  return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(CMediaType* mt) {
  if (!mt) return E_POINTER;
  if (!IsConnected()) {
    *mt = CMediaType();
    return VFW_E_NOT_CONNECTED;
  }
  *mt = mt_;
  return S_OK;
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = filter_;
  filter_->AddRef();
  info->dir = dir_;
  info->achName = name_;
  return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* dir) {
  if (!dir) return E_POINTER;
  *dir = dir_;
  return S_OK;
}

HRESULT CBasePin::QueryAccept(const CMediaType& mt) { return CheckMediaType(mt) == S_OK ? S_OK : S_FALSE; }

HRESULT CBasePin::EnumMediaTypes(std::vector<CMediaType>* types) {
  if (!types) return E_POINTER;
  types->clear();
  for (int i = 0;; ++i) {
    CMediaType mt;
    if (GetMediaType(i, &mt) != S_OK) break;
    types->push_back(std::move(mt));
  }
  return S_OK;
}

// Example: start 0, stop 20,000,000 and rate 2.0 give 10,000,000; a rate of zero or below counts
// as 1.0.
REFERENCE_TIME CBasePin::SegmentEndStreamTime() const {
  if (segmentStop_ == kOpenSegmentStop) return kOpenSegmentStop;
  const double rate = segmentRate_ > 0 ? segmentRate_ : 1.0;
  return static_cast<REFERENCE_TIME>(static_cast<double>(segmentStop_ - segmentStart_) / rate);
}

HRESULT CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  segmentStart_ = start;
  segmentStop_ = stop;
  segmentRate_ = rate;
  return S_OK;
}

// ---- input pin ----

HRESULT CBaseInputPin::QueryInterface(REFIID iid, void** out) {
  if (out && iid == IID_IMemInputPin) {
    *out = static_cast<IMemInputPin*>(this);
    AddRef();
    return S_OK;
  }
  return CBasePin::QueryInterface(iid, out);
}

// The order matters: unconnected wins over flushing, and flushing (S_FALSE) wins over stopped.
HRESULT CBaseInputPin::CheckStreaming() {
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (flushing_) return S_FALSE;
  if (filter_->CurrentState() == State_Stopped) return VFW_E_WRONG_STATE;
  return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  return CheckStreaming();
}

HRESULT CBaseInputPin::BeginFlush() {
  flushing_ = true;
  return S_OK;
}

HRESULT CBaseInputPin::EndFlush() {
  flushing_ = false;
  return S_OK;
}

// S_FALSE while flushing, so an end of stream that arrives during a flush is not taken as real.
HRESULT CBaseInputPin::EndOfStream() { return flushing_ ? S_FALSE : S_OK; }

// ---- output pin ----

HRESULT CBaseOutputPin::CompleteConnect(IPin* receivePin) {
  // The peer must expose IMemInputPin; a new allocator is created for each connection with the
  // size DecideBufferSize chooses.
  if (FAILED(receivePin->QueryInterface(IID_IMemInputPin, input_.PutVoid()))) return VFW_E_CANNOT_CONNECT;
  LONG count = 0, size = 0;
  if (HRESULT hr = DecideBufferSize(&count, &size); FAILED(hr)) {
    input_.Reset();
    return hr;
  }
  allocator_ = CMemAllocator::Create();
  allocator_->SetProperties(count, size);
  return S_OK;
}

HRESULT CBaseOutputPin::BreakConnect() {
  // The queue was built over the raw peer and input pointers, so it goes before input_ is
  // released.
  deliveryQueue_.reset();
  if (allocator_) allocator_->Decommit();
  allocator_.Reset();
  input_.Reset();
  return S_OK;
}

void CBaseOutputPin::SetDeliveryQueue(std::size_t highWater, std::size_t lowWater, std::size_t mostHighWater,
                                      bool holdWhilePaused) {
  // Any existing queue is dropped; a new one with these settings is built at the next Active.
  deliveryQueue_.reset();
  queueHigh_ = highWater;
  queueLow_ = lowWater;
  queueMost_ = mostHighWater;
  holdWhilePaused_ = holdWhilePaused;
}

HRESULT CBaseOutputPin::Active() {
  if (!allocator_) return VFW_E_NOT_CONNECTED;
  // The queue is built lazily and only when highWater is above zero; the allocator is committed
  // last.
  if (queueHigh_ > 0 && !deliveryQueue_)
    deliveryQueue_ = std::make_unique<COutputQueue>(connected_.Get(), input_.Get(), queueHigh_, queueLow_, queueMost_);
  if (deliveryQueue_) {
    deliveryQueue_->Activate();
    // Activation always leads to Paused, so a holding queue starts held until Running(true).
    deliveryQueue_->SetHeld(holdWhilePaused_);  // active from stopped: paused
  }
  return allocator_->Commit();
}

void CBaseOutputPin::Running(bool running) {
  if (deliveryQueue_ && holdWhilePaused_) deliveryQueue_->SetHeld(!running);
}

HRESULT CBaseOutputPin::Inactive() {
  // The queue is stopped before the allocator is decommitted.
  if (deliveryQueue_) deliveryQueue_->Deactivate();
  return allocator_ ? allocator_->Decommit() : S_OK;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample) {
  if (!allocator_) return VFW_E_NOT_CONNECTED;
  return allocator_->GetBuffer(sample);
}

HRESULT CBaseOutputPin::DeliverBytes(const BYTE* data, LONG length, const REFERENCE_TIME* start,
                                     const REFERENCE_TIME* stop, bool sync, bool discontinuity, bool showingTime) {
  if (!allocator_) return VFW_E_NOT_CONNECTED;
  // A payload larger than the buffers grows them. Example: buffers of 4096 and a 6000-byte payload
  // reset the properties to count 0 (no limit) and size 6000.
  if (length > allocator_->BufferSize()) allocator_->SetProperties(0, length);
  ComPtr<IMediaSample> sample;
  if (HRESULT hr = GetDeliveryBuffer(sample.Put()); FAILED(hr)) return hr;
  BYTE* p = nullptr;
  sample->GetPointer(&p);
  if (length > 0) std::memcpy(p, data, static_cast<std::size_t>(length));
  sample->SetActualDataLength(length);
  sample->SetTime(start, stop);
  sample->SetSyncPoint(sync);
  sample->SetDiscontinuity(discontinuity);
  sample->SetShowingTime(showingTime);
  return Deliver(sample.Get());
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
  if (deliveryQueue_) return deliveryQueue_->Receive(sample);
  // A counted copy keeps the peer alive for the call even if a disconnect runs on another thread.
  ComPtr<IMemInputPin> input = input_;
  return input ? input->Receive(sample) : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
  if (deliveryQueue_) return deliveryQueue_->EndOfStream();
  ComPtr<IPin> peer = connected_;
  return peer ? peer->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
  if (deliveryQueue_) return deliveryQueue_->BeginFlush();
  ComPtr<IPin> peer = connected_;
  return peer ? peer->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
  if (deliveryQueue_) return deliveryQueue_->EndFlush();
  ComPtr<IPin> peer = connected_;
  return peer ? peer->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  // The segment is recorded on this pin as well, so its SegmentEndStreamTime follows what was sent
  // downstream.
  NewSegment(start, stop, rate);
  if (deliveryQueue_) return deliveryQueue_->NewSegment(start, stop, rate);
  ComPtr<IPin> peer = connected_;
  return peer ? peer->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}

// ---- pin enumerator ----

CEnumPins::CEnumPins(CBaseFilter* filter) : filter_(filter), base_(filter) {}

HRESULT CEnumPins::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IEnumPins>(this, iid, out, IID_IEnumPins);
}

ULONG CEnumPins::Release() {
  const ULONG left = refs_.Decrement();
  if (left == 0) delete this;
  return left;
}

HRESULT CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
  if (!pins) return E_POINTER;
  ULONG n = 0;
  // Each pin handed out carries its own reference. Example: with one pin and count 2, fetched is 1
  // and the answer is S_FALSE.
  while (n < count && position_ < base_->GetPinCount()) {
    IPin* pin = base_->GetPin(position_++);
    pin->AddRef();
    pins[n++] = pin;
  }
  if (fetched) *fetched = n;
  return n == count ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Skip(ULONG count) {
  // The position may move past the end; S_FALSE then tells the caller fewer pins were left.
  position_ += static_cast<int>(count);
  return position_ <= base_->GetPinCount() ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Reset() {
  position_ = 0;
  return S_OK;
}

// ---- position pass-through ----

HRESULT CPosPassThru::QueryInterface(REFIID iid, void** out) {
  // Only IMediaSeeking is answered here; every other interface comes from the owner, which also
  // gives this object its count.
  if (out && iid == IID_IMediaSeeking) {
    *out = static_cast<IMediaSeeking*>(this);
    AddRef();
    return S_OK;
  }
  return owner_->QueryInterface(iid, out);
}

ComPtr<IMediaSeeking> CPosPassThru::Upstream() {
  // The peer is looked up on each call, so without a connection or seeking support upstream every
  // method answers E_NOTIMPL.
  IPin* peer = pin_->GetConnected();
  ComPtr<IMediaSeeking> seeking;
  if (peer) peer->QueryInterface(IID_IMediaSeeking, seeking.PutVoid());
  return seeking;
}

HRESULT CPosPassThru::GetCapabilities(DWORD* c) {
  auto up = Upstream();
  return up ? up->GetCapabilities(c) : E_NOTIMPL;
}
HRESULT CPosPassThru::GetDuration(LONGLONG* d) {
  auto up = Upstream();
  return up ? up->GetDuration(d) : E_NOTIMPL;
}
HRESULT CPosPassThru::GetCurrentPosition(LONGLONG* p) {
  auto up = Upstream();
  return up ? up->GetCurrentPosition(p) : E_NOTIMPL;
}
HRESULT CPosPassThru::GetStopPosition(LONGLONG* s) {
  auto up = Upstream();
  return up ? up->GetStopPosition(s) : E_NOTIMPL;
}
HRESULT CPosPassThru::SetPositions(LONGLONG* c, DWORD cf, LONGLONG* s, DWORD sf) {
  auto up = Upstream();
  return up ? up->SetPositions(c, cf, s, sf) : E_NOTIMPL;
}
HRESULT CPosPassThru::SetRate(double r) {
  auto up = Upstream();
  return up ? up->SetRate(r) : E_NOTIMPL;
}
HRESULT CPosPassThru::GetRate(double* r) {
  auto up = Upstream();
  return up ? up->GetRate(r) : E_NOTIMPL;
}

// ---- helpers ----

bool IsFlushOrStopResult(HRESULT hr) {
  return hr == S_FALSE || hr == VFW_E_WRONG_STATE || hr == VFW_E_NOT_COMMITTED || hr == VFW_E_NOT_CONNECTED;
}

std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter) {
  std::vector<ComPtr<IPin>> pins;
  ComPtr<IEnumPins> e;
  // Next returns counted pins, and Attach adopts that count; the loop ends at the first answer
  // other than S_OK.
  if (!filter || FAILED(filter->EnumPins(e.Put()))) return pins;
  IPin* pin = nullptr;
  while (e->Next(1, &pin, nullptr) == S_OK) pins.push_back(ComPtr<IPin>::Attach(pin));
  return pins;
}

std::vector<ComPtr<IBaseFilter>> FiltersOf(IFilterGraph* graph) {
  std::vector<ComPtr<IBaseFilter>> filters;
  ComPtr<IEnumFilters> e;
  if (!graph || FAILED(graph->EnumFilters(e.Put()))) return filters;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) filters.push_back(ComPtr<IBaseFilter>::Attach(f));
  return filters;
}

PIN_DIRECTION DirectionOf(IPin* pin) {
  // The query's result is ignored, so a failing pin reads as an input.
  PIN_DIRECTION dir = PINDIR_INPUT;
  pin->QueryDirection(&dir);
  return dir;
}

ComPtr<IBaseFilter> FilterOfPin(IPin* pin) {
  PIN_INFO info;
  // QueryPinInfo added a reference to the filter, which the returned pointer adopts.
  if (!pin || FAILED(pin->QueryPinInfo(&info))) return {};
  return ComPtr<IBaseFilter>::Attach(info.pFilter);
}
