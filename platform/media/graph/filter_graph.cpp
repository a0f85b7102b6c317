/*
 * A filter graph manager: it keeps the graph's filters under unique names, connects pins either
 * directly or through registered transform filters it adds and removes as it tries them, and
 * builds a whole graph from a file by trying registered source filters. State changes go to
 * filters ordered downstream first, with the stream position kept as a seek base plus the clock's
 * stream time times the rate. Filters' events are queued for the client, and end-of-stream reports
 * are counted per renderer so that one completion is reported. graphLock_ guards the filter list
 * and state, eventMutex_ guards the event queue and completion sets, and abortMutex_ lets Abort
 * cancel a source that is loading. Window, video, audio and frame-step calls go to the newest
 * filter offering that interface.
 */
#include "platform/media/graph/filter_graph.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "platform/base/log.h"
#include "platform/base/log_context.h"
#include "platform/base/messages.h"
#include "platform/media/base/async_reader.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/base/network_address.h"
#include "platform/media/graph/system_clock.h"

namespace {

// RenderPin rejects depths above this; each RenderOutputsOf to RenderPin step adds one, which
// bounds how long a chain of inserted transforms can grow while rendering.
constexpr int kMaxRenderDepth = 12;

// Enumerates a snapshot of the graph's filters; Reset takes a new snapshot, so a walk that
// removes filters and resets sees the graph as it is now.
class CEnumFilters final : public IEnumFilters {
 public:
  using Source = std::function<std::vector<ComPtr<IBaseFilter>>()>;
  // filters_ is filled by calling source_, which works only because source_ is declared before
  // filters_ and so is initialised first.
  explicit CEnumFilters(Source source) : source_(std::move(source)), filters_(source_()) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceFor<IEnumFilters>(this, iid, out, IID_IEnumFilters);
  }
  ULONG AddRef() override { return refs_.Increment(); }
  ULONG Release() override {
    const ULONG left = refs_.Decrement();
    if (left == 0) delete this;
    return left;
  }
  // Each filter handed out gets an AddRef for the caller. Asking for 5 with 3 left returns those
  // 3, sets *fetched to 3 and returns S_FALSE.
  HRESULT Next(ULONG count, IBaseFilter** out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG n = 0;
    while (n < count && position_ < filters_.size()) {
      out[n] = filters_[position_++].Get();
      out[n++]->AddRef();
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  // position_ may go past the end; Next then hands out nothing, because its loop checks position_
  // against the size.
  HRESULT Skip(ULONG count) override {
    position_ += count;
    return position_ <= filters_.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    filters_ = source_();
    position_ = 0;
    return S_OK;
  }

 private:
  // The destructor is private so that only Release, at a count of zero, deletes the enumerator.
  ~CEnumFilters() = default;
  // The count starts at zero, so whoever creates an enumerator must AddRef it, as EnumFilters
  // does.
  RefCount refs_{0};
  Source source_;
  std::vector<ComPtr<IBaseFilter>> filters_;
  std::size_t position_ = 0;
};

// A registration with no input major types accepts any output. Otherwise one of the output's
// enumerated types must have a listed major type, so an output that lists no types is refused.
bool MajorTypeAllowed(IPin* output, const FilterRegistration& reg) {
  if (reg.inputMajorTypes.empty()) return true;
  std::vector<CMediaType> types;
  output->EnumMediaTypes(&types);
  for (const CMediaType& mt : types)
    for (const GUID& major : reg.inputMajorTypes)
      if (mt.majortype == major) return true;
  return false;
}

}  // namespace

// A null registry selects the default registry; the graph is handed out through its IGraphBuilder
// interface.
ComPtr<IGraphBuilder> CFilterGraph::Create(const CFilterRegistry* registry) {
  return ComPtr<IGraphBuilder>(static_cast<IGraphBuilder*>(new CFilterGraph(registry)));
}

namespace {
// The pre-increment numbers graphs from 1 in creation order; the number only names the graph in
// RenderFile's log context.
std::atomic<int> graphsMade{0};
}  // namespace

CFilterGraph::CFilterGraph(const CFilterRegistry* registry)
    : registry_(registry ? registry : &CFilterRegistry::Default()), number_(++graphsMade) {}

// Filters are removed from the back, newest first; each removal stops, disconnects and detaches
// one filter before dropping it from the list.
CFilterGraph::~CFilterGraph() {
  Stop();
  while (!filters_.empty()) RemoveFilter(filters_.back().filter.Get());
}

HRESULT CFilterGraph::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IGraphBuilder, IFilterGraph, IMediaControl, IMediaEventEx, IMediaEventSink, IMediaSeeking,
                           IVideoWindow, IBasicVideo, IBasicAudio, IVideoFrameStep>(
      this, iid, out, IID_IGraphBuilder, IID_IFilterGraph, IID_IMediaControl, IID_IMediaEventEx, IID_IMediaEventSink,
      IID_IMediaSeeking, IID_IVideoWindow, IID_IBasicVideo, IID_IBasicAudio, IID_IVideoFrameStep);
}

ULONG CFilterGraph::Release() {
  const ULONG left = refs_.Decrement();
  if (left == 0) delete this;
  return left;
}

// ---- filters ----

std::string CFilterGraph::UniqueName(const char* name) {
  // Picks the first free name from base, "base 1", "base 2" and so on: with "Video" and "Video 1"
  // taken, "Video" yields "Video 2". A null name starts from the empty string.
  std::string base = name ? name : "";
  std::string candidate = base;
  for (int n = 1;; ++n) {
    const bool taken = std::any_of(filters_.begin(), filters_.end(), [&](const Entry& e) { return e.name == candidate; });
    if (!taken) return candidate;
    candidate = base + " " + std::to_string(n);
  }
}

HRESULT CFilterGraph::AddFilter(IBaseFilter* filter, const char* name) {
  if (!filter) return E_POINTER;
  CAutoLock lock(&graphLock_);
  // The same filter object cannot be added twice.
  for (const Entry& e : filters_)
    if (e.filter.Get() == filter) return E_INVALIDARG;
  std::string unique = UniqueName(name);
  // The filter joins the graph before it enters the list, so a refusal leaves the graph unchanged.
  if (HRESULT hr = filter->JoinFilterGraph(static_cast<IGraphBuilder*>(this), unique.c_str()); FAILED(hr)) return hr;
  filters_.push_back({ComPtr<IBaseFilter>(filter), std::move(unique)});
  // A filter added after Pause has chosen a clock is given that clock at once.
  if (clock_) filter->SetSyncSource(clock_.Get());
  return S_OK;
}

HRESULT CFilterGraph::RemoveFilter(IBaseFilter* filter) {
  CAutoLock lock(&graphLock_);
  auto it = std::find_if(filters_.begin(), filters_.end(), [&](const Entry& e) { return e.filter.Get() == filter; });
  if (it == filters_.end()) return VFW_E_NOT_FOUND;
  // This reference keeps the filter alive through the detaching below, since erasing the entry
  // drops the list's reference.
  ComPtr<IBaseFilter> keep = it->filter;
  // A running or paused filter is stopped before its pins are pulled apart.
  if (state_ != State_Stopped) keep->Stop();
  for (auto& pin : PinsOf(keep.Get())) {
    ComPtr<IPin> peer;
    // Both ends are disconnected, so the peer filter is left without a dangling connection.
    if (SUCCEEDED(pin->ConnectedTo(peer.Put()))) {
      peer->Disconnect();
      pin->Disconnect();
    }
  }
  keep->SetSyncSource(nullptr);
  keep->JoinFilterGraph(nullptr, nullptr);
  filters_.erase(it);
  {
    platform::MutexLock events(eventMutex_);
    renderersToComplete_.erase(keep.Get());
    completed_.erase(keep.Get());
  }
  return S_OK;
}

// Returns a snapshot taken under the lock, in reverse order of adding; callers then walk it
// without the lock while holding their own references.
std::vector<ComPtr<IBaseFilter>> CFilterGraph::NewestFirst() {
  CAutoLock lock(&graphLock_);
  std::vector<ComPtr<IBaseFilter>> out;
  for (auto it = filters_.rbegin(); it != filters_.rend(); ++it) out.push_back(it->filter);
  return out;
}

// The enumerator's callback takes a fresh snapshot on each Reset; the AddRef gives the caller the
// first reference.
HRESULT CFilterGraph::EnumFilters(IEnumFilters** filters) {
  if (!filters) return E_POINTER;
  // The enumerator keeps the graph alive for its resets.
  ComPtr<IGraphBuilder> self(static_cast<IGraphBuilder*>(this));
  *filters = new CEnumFilters([self, this] { return NewestFirst(); });
  (*filters)->AddRef();
  return S_OK;
}

// Names must match exactly; the filter found is AddRef'd for the caller, and *filter is set to
// null on a miss.
HRESULT CFilterGraph::FindFilterByName(const char* name, IBaseFilter** filter) {
  if (!name || !filter) return E_POINTER;
  CAutoLock lock(&graphLock_);
  for (const Entry& e : filters_)
    if (e.name == name) {
      *filter = e.filter.Get();
      (*filter)->AddRef();
      return S_OK;
    }
  *filter = nullptr;
  return VFW_E_NOT_FOUND;
}

// Connects only while stopped and only an output to an input; mt may be null and is passed to the
// pin as given.
HRESULT CFilterGraph::ConnectDirect(IPin* output, IPin* input, const CMediaType* mt) {
  if (!output || !input) return E_POINTER;
  CAutoLock lock(&graphLock_);
  if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
  if (DirectionOf(output) != PINDIR_OUTPUT || DirectionOf(input) != PINDIR_INPUT) return VFW_E_CANNOT_CONNECT;
  return output->Connect(input, mt);
}

// Only the given pin is disconnected; its peer stays connected unless the caller disconnects it
// too.
HRESULT CFilterGraph::Disconnect(IPin* pin) {
  if (!pin) return E_POINTER;
  return pin->Disconnect();
}

// Either end may be given: the output and input are worked out from the given pin's direction. The
// previous media type is tried first, then any type.
HRESULT CFilterGraph::Reconnect(IPin* pin) {
  if (!pin) return E_POINTER;
  CAutoLock lock(&graphLock_);
  ComPtr<IPin> peer;
  if (FAILED(pin->ConnectedTo(peer.Put()))) return VFW_E_NOT_CONNECTED;
  IPin* output = DirectionOf(pin) == PINDIR_OUTPUT ? pin : peer.Get();
  IPin* input = output == pin ? peer.Get() : pin;
  CMediaType mt;
  output->ConnectionMediaType(&mt);
  output->Disconnect();
  input->Disconnect();
  if (SUCCEEDED(output->Connect(input, &mt))) return S_OK;
  return output->Connect(input, nullptr);
}

// ---- automatic connection ----

HRESULT CFilterGraph::RenderOutputsOf(IBaseFilter* filter, int depth) {
  int outputs = 0, rendered = 0;
  bool partial = false;
  for (auto& pin : PinsOf(filter)) {
    if (DirectionOf(pin.Get()) != PINDIR_OUTPUT) continue;
    ++outputs;
    ComPtr<IPin> peer;
    if (SUCCEEDED(pin->ConnectedTo(peer.Put()))) {
      ++rendered;
      continue;
    }
    const HRESULT hr = RenderPin(pin.Get(), depth + 1);
    if (SUCCEEDED(hr)) {
      ++rendered;
      partial = partial || hr == VFW_S_PARTIAL_RENDER;
    } else {
      partial = true;
    }
  }
  if (outputs == 0) return S_OK;  // a renderer ends the chain
  if (rendered == 0) return VFW_E_CANNOT_RENDER;
  return partial ? VFW_S_PARTIAL_RENDER : S_OK;
}

// Tries each free input pin of the filter in turn. After connecting one, it renders the filter's
// outputs; if that fails, both ends are disconnected and the next input is tried.
HRESULT CFilterGraph::TryRenderThrough(IPin* output, IBaseFilter* filter, int depth) {
  for (auto& pin : PinsOf(filter)) {
    if (DirectionOf(pin.Get()) != PINDIR_INPUT) continue;
    ComPtr<IPin> peer;
    if (SUCCEEDED(pin->ConnectedTo(peer.Put()))) continue;
    if (FAILED(output->Connect(pin.Get(), nullptr))) continue;
    const HRESULT hr = RenderOutputsOf(filter, depth);
    if (SUCCEEDED(hr)) return hr;
    output->Disconnect();
    pin->Disconnect();
  }
  return VFW_E_CANNOT_RENDER;
}

// The pin's own filter is skipped so an output is never connected back into its own filter.
HRESULT CFilterGraph::RenderPin(IPin* output, int depth) {
  if (depth > kMaxRenderDepth) return VFW_E_CANNOT_RENDER;
  ComPtr<IBaseFilter> own = FilterOfPin(output);
  // Filters already in the graph, newest first.
  for (auto& filter : NewestFirst()) {
    if (filter.Get() == own.Get()) continue;
    const HRESULT hr = TryRenderThrough(output, filter.Get(), depth);
    if (SUCCEEDED(hr)) return hr;
  }
  // Then registered filters by merit; a filter that leads nowhere is taken out again.
  for (const FilterRegistration& reg : registry_->Transforms()) {
    if (!MajorTypeAllowed(output, reg)) continue;
    // A registration without a create function is passed over.
    ComPtr<IBaseFilter> filter = reg.create ? reg.create() : ComPtr<IBaseFilter>();
    if (!filter) continue;
    if (FAILED(AddFilter(filter.Get(), reg.name.c_str()))) continue;
    const HRESULT hr = TryRenderThrough(output, filter.Get(), depth);
    if (SUCCEEDED(hr)) return hr;
    // A freshly added filter that could not carry the stream is removed so that failed tries leave
    // no filters behind.
    RemoveFilter(filter.Get());
  }
  return VFW_E_CANNOT_RENDER;
}

// Works only while stopped, on an output pin that is not yet connected.
HRESULT CFilterGraph::Render(IPin* output) {
  if (!output) return E_POINTER;
  CAutoLock lock(&graphLock_);
  if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
  if (DirectionOf(output) != PINDIR_OUTPUT) return VFW_E_CANNOT_RENDER;
  ComPtr<IPin> peer;
  if (SUCCEEDED(output->ConnectedTo(peer.Put()))) return VFW_E_ALREADY_CONNECTED;
  return RenderPin(output, 0);
}

// Tries a direct connection first, then, from the registry, a transform filter that takes the
// output on one input and reaches the target from one of its outputs by recursion. The depth check
// comes after the direct attempt, so a chain can hold at most four inserted filters.
HRESULT CFilterGraph::ConnectVia(IPin* output, IPin* input, int depth) {
  if (SUCCEEDED(output->Connect(input, nullptr))) return S_OK;
  if (depth >= 4) return VFW_E_CANNOT_CONNECT;
  ComPtr<IBaseFilter> target = FilterOfPin(input);
  for (const FilterRegistration& reg : registry_->Transforms()) {
    if (!MajorTypeAllowed(output, reg)) continue;
    ComPtr<IBaseFilter> filter = reg.create ? reg.create() : ComPtr<IBaseFilter>();
    if (!filter || FAILED(AddFilter(filter.Get(), reg.name.c_str()))) continue;
    bool done = false;
    for (auto& in : PinsOf(filter.Get())) {
      if (DirectionOf(in.Get()) != PINDIR_INPUT || FAILED(output->Connect(in.Get(), nullptr))) continue;
      for (auto& out : PinsOf(filter.Get()))
        if (DirectionOf(out.Get()) == PINDIR_OUTPUT && SUCCEEDED(ConnectVia(out.Get(), input, depth + 1))) {
          done = true;
          break;
        }
      if (done) break;
      output->Disconnect();
      in->Disconnect();
    }
    if (done) return S_OK;
    // A transform that led nowhere is removed again; RemoveFilter also breaks the connection made
    // to it.
    RemoveFilter(filter.Get());
  }
  return VFW_E_CANNOT_CONNECT;
}

HRESULT CFilterGraph::Connect(IPin* output, IPin* input) {
  if (!output || !input) return E_POINTER;
  CAutoLock lock(&graphLock_);
  if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
  if (DirectionOf(output) != PINDIR_OUTPUT || DirectionOf(input) != PINDIR_INPUT) return VFW_E_CANNOT_CONNECT;
  return ConnectVia(output, input, 0);
}

// The play list argument is ignored.
HRESULT CFilterGraph::RenderFile(const char* file, const char* /*playList*/) {
  if (!file) return E_POINTER;
  CAutoLock lock(&graphLock_);
  if (state_ != State_Stopped) return VFW_E_WRONG_STATE;
  // The filters' lines, also those of their own threads, name the graph and its file (not a
  // network address: it may carry a password or a token).
  const platform::log::ScopedContext context(
      "filter graph " + std::to_string(number_) +
      (IsNetworkAddress(file) ? std::string(" (network address)") : " \"" + std::string(file) + "\""));
  // A network address is opened by the source that takes it; a file is looked at first.
  std::vector<BYTE> head;
  // Up to 64 bytes of a local file are read so that sources can recognise it by content; a failed
  // read leaves the head empty. A network address gets an empty head.
  if (!IsNetworkAddress(file)) {
    CFileStream stream;  // plain files and drive paths alike
    if (!stream.Open(file)) return VFW_E_FILE_NOT_FOUND;
    head.resize(64);
    DWORD got = 0;
    if (FAILED(stream.Read(head.data(), static_cast<DWORD>(head.size()), &got))) got = 0;
    head.resize(got);
    stream.Close();
  }

  // Sources are tried in registry order; opensFile decides from the name and the head, and the
  // first source that loads and renders wins.
  for (const FilterRegistration& reg : registry_->Sources()) {
    if (!reg.opensFile(file, head)) continue;
    ComPtr<IBaseFilter> source = reg.create ? reg.create() : ComPtr<IBaseFilter>();
    if (!source) continue;
    ComPtr<IFileSourceFilter> load = source.As<IFileSourceFilter>(IID_IFileSourceFilter);
    // A source must take files through IFileSourceFilter and must join the graph, otherwise the
    // next one is tried.
    if (!load || FAILED(AddFilter(source.Get(), file))) continue;
    // Registers the source's open-progress interface so that Abort on another thread can cancel
    // the Load; if an abort already happened, the source is dropped and building stops.
    if (!StartLoading(source.As<IAMOpenProgress>(IID_IAMOpenProgress))) {
      RemoveFilter(source.Get());
      return E_ABORT;
    }
    const HRESULT loaded = load->Load(file, nullptr);
    // Clears the registration; an abort that arrived during Load ends the build even if Load
    // succeeded.
    if (!StartLoading(nullptr)) {
      RemoveFilter(source.Get());
      return E_ABORT;
    }
    if (SUCCEEDED(loaded)) {
      const HRESULT hr = RenderOutputsOf(source.Get(), 0);
      if (SUCCEEDED(hr)) return hr;
    }
    // A source that failed to load, or whose outputs could not be rendered, is removed before the
    // next is tried.
    RemoveFilter(source.Get());
  }
  return VFW_E_CANNOT_RENDER;
}

// If an abort already happened, the new source is told to abort at once. Returns whether building
// may go on.
bool CFilterGraph::StartLoading(ComPtr<IAMOpenProgress> source) {
  platform::MutexLock lock(abortMutex_);
  loading_ = std::move(source);
  if (buildAborted_ && loading_) loading_->AbortOperation();
  return !buildAborted_;
}

// Takes only abortMutex_, not graphLock_, so it can be called while RenderFile holds the graph
// lock. The flag stays set.
HRESULT CFilterGraph::Abort() {
  platform::MutexLock lock(abortMutex_);
  buildAborted_ = true;
  if (loading_) loading_->AbortOperation();
  return S_OK;
}

// ---- control ----

std::vector<ComPtr<IBaseFilter>> CFilterGraph::Renderers() {
  std::vector<ComPtr<IBaseFilter>> out;
  for (auto& filter : NewestFirst()) {
    bool hasOutput = false, connectedInput = false;
    for (auto& pin : PinsOf(filter.Get())) {
      ComPtr<IPin> peer;
      if (DirectionOf(pin.Get()) == PINDIR_OUTPUT)
        hasOutput = true;
      else if (SUCCEEDED(pin->ConnectedTo(peer.Put())))
        connectedInput = true;
    }
    if (!hasOutput && connectedInput) out.push_back(filter);
  }
  return out;
}

// Depths are memoised, and the guard of 64 stops a cycle of connections from recursing without
// end. The stable sort puts depth 0 first and keeps newest-first order among equal depths: source,
// decoder, renderer with depths 2, 1, 0 come out as renderer, decoder, source.
std::vector<ComPtr<IBaseFilter>> CFilterGraph::DownstreamFirst() {
  // Depth of a filter = longest path to a filter without connected outputs.
  std::vector<ComPtr<IBaseFilter>> filters = NewestFirst();
  std::map<IBaseFilter*, int> depth;
  std::function<int(IBaseFilter*, int)> measure = [&](IBaseFilter* f, int guard) -> int {
    if (auto it = depth.find(f); it != depth.end()) return it->second;
    int d = 0;
    if (guard < 64)
      for (auto& pin : PinsOf(f)) {
        if (DirectionOf(pin.Get()) != PINDIR_OUTPUT) continue;
        ComPtr<IPin> peer;
        if (FAILED(pin->ConnectedTo(peer.Put()))) continue;
        ComPtr<IBaseFilter> next = FilterOfPin(peer.Get());
        if (next) d = std::max(d, measure(next.Get(), guard + 1) + 1);
      }
    depth[f] = d;
    return d;
  };
  for (auto& f : filters) measure(f.Get(), 0);
  std::stable_sort(filters.begin(), filters.end(),
                   [&](const ComPtr<IBaseFilter>& a, const ComPtr<IBaseFilter>& b) { return depth[a.Get()] < depth[b.Get()]; });
  return filters;
}

// Falls back to monotonic time when there is no clock or the clock fails.
REFERENCE_TIME CFilterGraph::ClockNow() {
  REFERENCE_TIME now = 0;
  if (!clock_ || FAILED(clock_->GetTime(&now))) now = MonotonicReferenceTime();
  return now;
}

void CFilterGraph::ClearAbort() {
  platform::MutexLock lock(eventMutex_);
  aborted_ = false;
}

// Renderers runs before eventMutex_ is taken, since it takes graphLock_ through NewestFirst.
// finished_ is left true after an abort so that WaitForCompletion does not hang.
void CFilterGraph::ResetCompletion(bool clearAbort) {
  std::vector<ComPtr<IBaseFilter>> renderers = Renderers();
  platform::MutexLock lock(eventMutex_);
  renderersToComplete_.clear();
  for (auto& r : renderers) renderersToComplete_.insert(r.Get());
  completed_.clear();
  completeQueued_ = false;
  if (clearAbort) aborted_ = false;
  finished_ = aborted_;
}

// Every filter is asked even after a failure; the last failure is returned.
HRESULT CFilterGraph::PauseFilters() {
  HRESULT result = S_OK;
  for (auto& filter : DownstreamFirst())
    if (HRESULT hr = filter->Pause(); FAILED(hr)) result = hr;
  return result;
}

HRESULT CFilterGraph::RunFilters(REFERENCE_TIME start) {
  HRESULT result = S_OK;
  for (auto& filter : DownstreamFirst())
    if (HRESULT hr = filter->Run(start); FAILED(hr)) result = hr;
  return result;
}

// From stopped, a clock is chosen and the renderers to await are recounted; from running, the
// stream time is frozen at the current clock reading.
HRESULT CFilterGraph::Pause() {
  CAutoLock lock(&graphLock_);
  if (state_ == State_Paused) return S_OK;
  if (state_ == State_Stopped) {
    // The clock: the first filter that offers one (the audio renderer), else the system clock.
    clock_ = FirstOffering<IReferenceClock>(IID_IReferenceClock);
    if (!clock_) clock_ = CSystemClock::Create();
    for (auto& filter : NewestFirst()) filter->SetSyncSource(clock_.Get());
    ResetCompletion();
    // After Stop or a seek made while stopped, renderers are moved to seekBase_.
    if (seekPending_) {
      // Cue the picture at the position where the graph stopped or was moved to.
      SeekRenderers(seekBase_);
      seekPending_ = false;
    } else {
      // A start point set through the filters stands; the graph's position follows it.
      for (auto& s : SeekingRenderers()) {
        LONGLONG at = 0;
        if (SUCCEEDED(s->GetCurrentPosition(&at))) {
          seekBase_ = at;
          break;
        }
      }
    }
    // A pause from stopped starts stream time at zero, so the position equals seekBase_.
    pausedStreamTime_ = 0;
  } else {
    pausedStreamTime_ = ClockNow() - runStart_;
  }
  const HRESULT hr = PauseFilters();
  // If any filter fails to pause, every filter is stopped and the graph is reported stopped.
  if (FAILED(hr)) {
    for (auto& filter : NewestFirst()) filter->Stop();
    state_ = State_Stopped;
    return hr;
  }
  state_ = State_Paused;
  return S_OK;
}

// From stopped, the graph pauses first so the clock and renderers are set up.
HRESULT CFilterGraph::Run() {
  CAutoLock lock(&graphLock_);
  if (state_ == State_Running) return S_OK;
  if (state_ == State_Stopped)
    if (HRESULT hr = Pause(); FAILED(hr)) return hr;
  // Chooses runStart_ so stream time resumes where it froze: clock 50,000,000 and paused stream
  // time 20,000,000 give runStart_ 30,000,000.
  runStart_ = ClockNow() - pausedStreamTime_;
  const HRESULT hr = RunFilters(runStart_);
  // On failure the filters are paused again and state_ stays paused.
  if (FAILED(hr)) {
    PauseFilters();
    return hr;
  }
  state_ = State_Running;
  return S_OK;
}

// Saves the current position and marks a seek pending, so the next Pause cues renderers at this
// point.
HRESULT CFilterGraph::Stop() {
  CAutoLock lock(&graphLock_);
  if (state_ == State_Stopped) return S_OK;
  LONGLONG position = 0;
  if (SUCCEEDED(GetCurrentPosition(&position))) seekBase_ = position;
  seekPending_ = true;
  HRESULT result = S_OK;
  for (auto& filter : DownstreamFirst())
    if (HRESULT hr = filter->Stop(); FAILED(hr)) result = hr;
  state_ = State_Stopped;
  pausedStreamTime_ = 0;
  return result;
}

// The state is read under the lock, but the filters are polled outside it. A negative timeout
// waits without limit, and any filter still in transition makes the result
// VFW_S_STATE_INTERMEDIATE.
HRESULT CFilterGraph::GetState(LONG timeoutMs, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  std::vector<ComPtr<IBaseFilter>> filters;
  {
    CAutoLock lock(&graphLock_);
    *state = state_;
    if (state_ != State_Paused) return S_OK;
    filters = NewestFirst();
  }
  HRESULT result = S_OK;
  for (auto& filter : filters) {
    FILTER_STATE fs;
    if (filter->GetState(static_cast<DWORD>(timeoutMs < 0 ? INFINITE : timeoutMs), &fs) == VFW_S_STATE_INTERMEDIATE)
      result = VFW_S_STATE_INTERMEDIATE;
  }
  return result;
}

// ---- events ----

void CFilterGraph::QueueEvent(LONG code, LONG_PTR param1, LONG_PTR param2) {
  HWND window;
  UINT message;
  LONG_PTR instance;
  {
    platform::MutexLock lock(eventMutex_);
    events_.push_back({code, param1, param2});
    if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT) {
      finished_ = true;
      finishCode_ = code;
    }
    window = notifyWindow_;
    message = notifyMessage_;
    instance = notifyInstance_;
  }
  eventCv_.notify_all();
  if (window) PostMessage(window, message, 0, instance);
}

// param2 names the renderer that ended; only renderers in the awaited set are counted, and the
// completion is queued once. With two renderers, the first end returns early and the second queues
// it; with none awaited, the first end queues it.
HRESULT CFilterGraph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
  if (code == EC_COMPLETE) {
    LONG reported = EC_COMPLETE;
    {
      platform::MutexLock lock(eventMutex_);
      auto* renderer = reinterpret_cast<IBaseFilter*>(param2);
      if (renderer && renderersToComplete_.count(renderer)) completed_.insert(renderer);
      if (completeQueued_ || completed_.size() < renderersToComplete_.size()) return S_OK;
      completeQueued_ = true;
      // After an abort the streams that end are not a completion (the client hears one of
      // the two), only word that what still reached the renderers has been played.
      if (aborted_) reported = EC_ABORTED_STREAMS_ENDED;
    }
    QueueEvent(reported, S_OK, 0);
    return S_OK;
  }
  // Only the first error abort of a run is queued.
  if (code == EC_ERRORABORT) {
    {
      platform::MutexLock lock(eventMutex_);
      if (aborted_) return S_OK;  // one abort per run; the first tells the cause
      aborted_ = true;
    }
    QueueEvent(code, param1, param2);
    return S_OK;
  }
  // The stepping renderer's last shown time becomes the paused stream time, so the position
  // reflects the stepped picture.
  if (code == EC_STEP_COMPLETE) {
    ComPtr<IRendererTiming> timing;
    if (auto* renderer = reinterpret_cast<IBaseFilter*>(param2))
      renderer->QueryInterface(IID_IRendererTiming, timing.PutVoid());
    REFERENCE_TIME shown = 0;
    if (timing && timing->GetLastPresented(&shown) == S_OK) pausedStreamTime_ = shown;
    QueueEvent(EC_STEP_COMPLETE, 0, 0);
    return S_OK;
  }
  QueueEvent(code, param1, param2);
  return S_OK;
}

// Events come out in the order queued. A negative timeout waits without limit; a timeout that runs
// out returns E_ABORT.
HRESULT CFilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) {
  if (!code || !param1 || !param2) return E_POINTER;
  platform::MutexLock lock(eventMutex_);
  auto ready = [this]() REQUIRES(eventMutex_) { return !events_.empty(); };
  if (timeoutMs < 0)
    lock.Wait(eventCv_, ready);
  else if (!lock.WaitFor(eventCv_, std::chrono::milliseconds(timeoutMs), ready))
    return E_ABORT;
  const Event e = events_.front();
  events_.pop_front();
  *code = e.code;
  *param1 = e.param1;
  *param2 = e.param2;
  return S_OK;
}

// finished_ is set by QueueEvent for completion or abort codes, or by ResetCompletion after an
// abort.
HRESULT CFilterGraph::WaitForCompletion(LONG timeoutMs, LONG* code) {
  if (!code) return E_POINTER;
  platform::MutexLock lock(eventMutex_);
  auto ready = [this]() REQUIRES(eventMutex_) { return finished_; };
  if (timeoutMs < 0)
    lock.Wait(eventCv_, ready);
  else if (!lock.WaitFor(eventCv_, std::chrono::milliseconds(timeoutMs), ready))
    return E_ABORT;
  *code = finishCode_;
  return S_OK;
}

// A null window turns posting off; queued events remain available through GetEvent.
HRESULT CFilterGraph::SetNotifyWindow(OAHWND hwnd, LONG message, LONG_PTR instance) {
  platform::MutexLock lock(eventMutex_);
  notifyWindow_ = reinterpret_cast<HWND>(hwnd);
  notifyMessage_ = static_cast<UINT>(message);
  notifyInstance_ = instance;
  return S_OK;
}

// ---- seeking ----

std::vector<ComPtr<IMediaSeeking>> CFilterGraph::SeekingRenderers() {
  std::vector<ComPtr<IMediaSeeking>> out;
  for (auto& r : Renderers()) {
    ComPtr<IMediaSeeking> s = r.As<IMediaSeeking>(IID_IMediaSeeking);
    DWORD caps = 0;
    if (s && SUCCEEDED(s->GetCapabilities(&caps))) out.push_back(s);
  }
  return out;
}

// Combines every seeking renderer's capabilities; if none are set, E_NOTIMPL.
HRESULT CFilterGraph::GetCapabilities(DWORD* capabilities) {
  if (!capabilities) return E_POINTER;
  *capabilities = 0;
  for (auto& s : SeekingRenderers()) {
    DWORD c = 0;
    s->GetCapabilities(&c);
    *capabilities |= c;
  }
  return *capabilities ? S_OK : E_NOTIMPL;
}

// The longest renderer duration is the graph's.
HRESULT CFilterGraph::GetDuration(LONGLONG* duration) {
  if (!duration) return E_POINTER;
  bool any = false;
  LONGLONG longest = 0;
  for (auto& s : SeekingRenderers()) {
    LONGLONG d = 0;
    if (SUCCEEDED(s->GetDuration(&d))) {
      longest = std::max(longest, d);
      any = true;
    }
  }
  if (!any) return E_NOTIMPL;
  *duration = longest;
  return S_OK;
}

// With seekBase_ 100,000,000, stream time 20,000,000 and rate 2, the position is 140,000,000.
// Negative stream time counts as zero.
HRESULT CFilterGraph::GetCurrentPosition(LONGLONG* position) {
  if (!position) return E_POINTER;
  CAutoLock lock(&graphLock_);
  REFERENCE_TIME streamTime = 0;
  if (state_ == State_Running)
    streamTime = ClockNow() - runStart_;
  else if (state_ == State_Paused)
    streamTime = pausedStreamTime_;
  LONGLONG pos = seekBase_ + static_cast<LONGLONG>(static_cast<double>(std::max<REFERENCE_TIME>(streamTime, 0)) * rate_);
  // A stream of unknown length (a live stream: duration 0) has no end to stop at.
  LONGLONG duration = 0;
  if (SUCCEEDED(GetDuration(&duration)) && duration > 0 && pos > duration) pos = duration;
  *position = pos;
  return S_OK;
}

HRESULT CFilterGraph::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

// Each renderer gets the absolute start while its stop is left alone; the last failure is
// returned.
HRESULT CFilterGraph::SeekRenderers(REFERENCE_TIME target) {
  auto seekers = SeekingRenderers();
  if (seekers.empty()) return E_NOTIMPL;
  HRESULT result = S_OK;
  for (auto& s : seekers) {
    LONGLONG t = target;
    if (HRESULT hr = s->SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning); FAILED(hr))
      result = hr;
  }
  return result;
}

// The stop arguments are ignored. A relative seek adds to the current position, and negative
// targets become 0.
HRESULT CFilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG*, DWORD) {
  CAutoLock lock(&graphLock_);
  const DWORD how = currentFlags & AM_SEEKING_PositioningBitsMask;
  if (how == AM_SEEKING_NoPositioning) return S_OK;
  if (!current) return E_POINTER;
  LONGLONG now = 0;
  GetCurrentPosition(&now);
  LONGLONG target = how == AM_SEEKING_AbsolutePositioning ? *current : now + *current;
  if (target < 0) target = 0;
  const FILTER_STATE was = state_;
  // A running graph is paused for the seek and run again afterwards, with runStart_ based on a
  // paused time of zero so the position restarts at the target.
  if (was == State_Running) {
    pausedStreamTime_ = ClockNow() - runStart_;
    PauseFilters();
  }
  HRESULT hr = S_OK;
  if (was != State_Stopped) {
    // Counting starts anew after the flush: an end reported before it belongs to the old
    // segment (renderers report no end while paused, and drop one decided before a flush).
    // An abort reported while the seek is under way stays: no completion may follow it.
    ClearAbort();
    hr = SeekRenderers(target);
    ResetCompletion(false);
  }
  if (SUCCEEDED(hr)) {
    seekBase_ = target;
    pausedStreamTime_ = 0;
    // A stopped graph only records the target; the renderers are moved on the next Pause.
    if (was == State_Stopped) seekPending_ = true;
  }
  if (was == State_Running) {
    runStart_ = ClockNow() - pausedStreamTime_;
    RunFilters(runStart_);
  }
  if (was == State_Stopped && SeekingRenderers().empty()) return E_NOTIMPL;
  return hr;
}

// !(rate > 0.0) also rejects NaN. The position is read with the old rate before rate_ changes,
// then re-seeked, so the new rate counts only from there.
HRESULT CFilterGraph::SetRate(double rate) {
  if (!(rate > 0.0)) return E_INVALIDARG;
  CAutoLock lock(&graphLock_);
  auto seekers = SeekingRenderers();
  if (seekers.empty()) return E_NOTIMPL;
  for (auto& s : seekers)
    if (HRESULT hr = s->SetRate(rate); FAILED(hr)) return hr;
  LONGLONG position = 0;
  GetCurrentPosition(&position);
  rate_ = rate;
  return SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

HRESULT CFilterGraph::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  CAutoLock lock(&graphLock_);
  *rate = rate_;
  return S_OK;
}

// ---- forwarded interfaces ----

template <typename T>
ComPtr<T> CFilterGraph::FirstOffering(REFIID iid) {
  for (auto& filter : NewestFirst()) {
    ComPtr<T> found = filter.As<T>(iid);
    if (found) return found;
  }
  return {};
}

// Returns E_NOINTERFACE when no filter offers the interface, else the target's own result.
#define FORWARD(Interface, call)                                                   \
  do {                                                                             \
    ComPtr<Interface> target = FirstOffering<Interface>(IID_##Interface);          \
    if (!target) return E_NOINTERFACE;                                             \
    return target->call;                                                           \
  } while (0)

HRESULT CFilterGraph::put_Owner(OAHWND owner) { FORWARD(IVideoWindow, put_Owner(owner)); }
HRESULT CFilterGraph::get_Owner(OAHWND* owner) { FORWARD(IVideoWindow, get_Owner(owner)); }
HRESULT CFilterGraph::put_WindowStyle(LONG style) { FORWARD(IVideoWindow, put_WindowStyle(style)); }
HRESULT CFilterGraph::get_WindowStyle(LONG* style) { FORWARD(IVideoWindow, get_WindowStyle(style)); }
HRESULT CFilterGraph::put_MessageDrain(OAHWND drain) { FORWARD(IVideoWindow, put_MessageDrain(drain)); }
HRESULT CFilterGraph::get_MessageDrain(OAHWND* drain) { FORWARD(IVideoWindow, get_MessageDrain(drain)); }
HRESULT CFilterGraph::put_Visible(LONG visible) { FORWARD(IVideoWindow, put_Visible(visible)); }
HRESULT CFilterGraph::get_Visible(LONG* visible) { FORWARD(IVideoWindow, get_Visible(visible)); }
HRESULT CFilterGraph::SetWindowPosition(LONG l, LONG t, LONG w, LONG h) {
  FORWARD(IVideoWindow, SetWindowPosition(l, t, w, h));
}
HRESULT CFilterGraph::GetWindowPosition(LONG* l, LONG* t, LONG* w, LONG* h) {
  FORWARD(IVideoWindow, GetWindowPosition(l, t, w, h));
}
HRESULT CFilterGraph::put_FullScreenMode(LONG mode) { FORWARD(IVideoWindow, put_FullScreenMode(mode)); }
HRESULT CFilterGraph::get_FullScreenMode(LONG* mode) { FORWARD(IVideoWindow, get_FullScreenMode(mode)); }
HRESULT CFilterGraph::SetWindowForeground(LONG focus) { FORWARD(IVideoWindow, SetWindowForeground(focus)); }
HRESULT CFilterGraph::HideCursor(LONG hide) { FORWARD(IVideoWindow, HideCursor(hide)); }
HRESULT CFilterGraph::IsCursorHidden(LONG* hidden) { FORWARD(IVideoWindow, IsCursorHidden(hidden)); }
HRESULT CFilterGraph::GetVideoSize(LONG* w, LONG* h) { FORWARD(IBasicVideo, GetVideoSize(w, h)); }
HRESULT CFilterGraph::get_AvgTimePerFrame(REFERENCE_TIME* t) { FORWARD(IBasicVideo, get_AvgTimePerFrame(t)); }
HRESULT CFilterGraph::put_Volume(LONG v) { FORWARD(IBasicAudio, put_Volume(v)); }
HRESULT CFilterGraph::get_Volume(LONG* v) { FORWARD(IBasicAudio, get_Volume(v)); }
HRESULT CFilterGraph::put_Balance(LONG b) { FORWARD(IBasicAudio, put_Balance(b)); }
HRESULT CFilterGraph::get_Balance(LONG* b) { FORWARD(IBasicAudio, get_Balance(b)); }

// The graph is paused first if it is not paused, and Step itself is called outside the graph lock.
HRESULT CFilterGraph::Step(DWORD frames, IUnknown* stepObject) {
  ComPtr<IVideoFrameStep> target = FirstOffering<IVideoFrameStep>(IID_IVideoFrameStep);
  if (!target) return E_NOINTERFACE;
  {
    CAutoLock lock(&graphLock_);
    if (state_ != State_Paused)
      if (HRESULT hr = Pause(); FAILED(hr)) return hr;
  }
  return target->Step(frames, stepObject);
}

HRESULT CFilterGraph::CanStep(LONG multiple, IUnknown* stepObject) {
  FORWARD(IVideoFrameStep, CanStep(multiple, stepObject));
}
HRESULT CFilterGraph::CancelStep() { FORWARD(IVideoFrameStep, CancelStep()); }
#undef FORWARD
