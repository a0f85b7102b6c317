/*
 * CRealPlayer plays one local file through a platform filter graph and reports to the client's
 * sinks. OpenURL strips a "file:" prefix and builds the graph. It then publishes the clip's five
 * texts under registry keys named after the player, notifies advise sinks and asks the client's
 * site supplier for a video site. Finally it starts a thread that, every 100 ms, sends position
 * and length and drains graph events. mutex_ guards the sink, hook and supplier lists. callMutex_
 * is held while callbacks run, so a Remove call, which takes both, cannot return while the removed
 * object is still being called. Shutdown tears this down in reverse order, and the destructor
 * calls it too.
 */
#include "engine/realmedia_module/real_player.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <new>

#include "engine/realmedia_module/clip_metadata.h"
#include "engine/realmedia_module/real_values.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"

namespace {
constexpr auto kReportInterval = std::chrono::milliseconds(100);
constexpr BYTE kSeverityGeneral = 2;
constexpr ULONG kErrorFileNotFound = 0x80040011u;
constexpr ULONG kErrorNoGraph = 0x80040012u;
constexpr ULONG kErrorPlayback = 0x80040013u;
// The order must match the texts array in PublishClip, since both index clipIds_.
constexpr const char* kClipKeys[5] = {"Title", "Author", "Copyright", "Abstract", "Keywords"};

std::string PathOfUrl(const char* url) {
  return strncasecmp(url, "file:", 5) == 0 ? std::string(url + 5) : std::string(url);
}

const char* ErrorText(ULONG code) {
  switch (code) {
    case kErrorFileNotFound: return "The file cannot be found.";
    case kErrorNoGraph: return "The file cannot be played.";
    case kErrorPlayback: return "Playback stopped because of an error.";
    // This covers every other code, including 0.
    default: return "Unknown error.";
  }
}

template <typename T>
void EraseObject(std::vector<ComPtr<T>>& list, T* object) {
  // Every entry with that pointer is removed. A sink that was added twice goes entirely.
  std::erase_if(list, [object](const ComPtr<T>& item) { return item.Get() == object; });
}
}  // namespace

ComPtr<CRealPlayer> CRealPlayer::Create(ComPtr<CRealRegistry> registry, int playerNumber) {
  // Nothrow new gives a null result on allocation failure, which CreatePlayer reports as
  // E_OUTOFMEMORY.
  return ComPtr<CRealPlayer>(new (std::nothrow) CRealPlayer(std::move(registry), playerNumber));
}

CRealPlayer::CRealPlayer(ComPtr<CRealRegistry> registry, int playerNumber)
    : registry_(std::move(registry)), playerName_("Player" + std::to_string(playerNumber)) {
  // For player 2 this registers "Player2" and the five keys "Player2.Title" to "Player2.Keywords",
  // all empty until a file opens.
  playerId_ = registry_->AddString(playerName_, "");
  for (int key = 0; key < 5; ++key) clipIds_[key] = registry_->AddString(playerName_ + "." + kClipKeys[key], "");
}

CRealPlayer::~CRealPlayer() { Shutdown(); }

HRESULT CRealPlayer::QueryInterface(REFIID iid, void** out) {
  // This interface is answered by the shared registry object, not by the player.
  if (iid == IID_IRealRegistry) return registry_->QueryInterface(iid, out);
  return QueryInterfaceFor<IRealPlayer, IRealRegistryId, IRealErrorSinkControl, IRealErrorMessages, IRealSiteManager,
                           IRealCommonClassFactory, IRealEventHookManager>(
      this, iid, out, IID_IRealPlayer, IID_IRealRegistryId, IID_IRealErrorSinkControl, IID_IRealErrorMessages,
      IID_IRealSiteManager, IID_IRealCommonClassFactory, IID_IRealEventHookManager);
}

ULONG CRealPlayer::Release() {
  const ULONG count = refCount_.Decrement();
  if (count == 0) delete this;
  return count;
}

void CRealPlayer::Shutdown() {
  // The reporting thread is joined first, so it no longer reads the graph or calls sinks while
  // they are torn down.
  StopReporting();
  if (control_) control_->Stop();
  ComPtr<IRealSiteSupplier> supplier;
  {
    std::lock_guard lock(mutex_);
    supplier = siteSupplier_;
  }
  // A request is withdrawn only if AskForSite's request succeeded. The supplier is copied under
  // the lock but called outside it.
  if (supplier && siteRequested_) supplier->SitesNotNeeded(kSiteRequestId);
  siteRequested_ = false;
  if (site_) RemoveSite(site_.Get());
  ReleaseGraph();
  {
    // Taking both locks waits out any callback loop before the lists are emptied.
    std::scoped_lock lock(callMutex_, mutex_);
    adviseSinks_.clear();
    errorSinks_.clear();
    hooks_.clear();
    siteSupplier_.Reset();
    clientContext_.Reset();
  }
  if (registry_) {
    // std::exchange zeroes each id as it is removed.
    for (ULONG& id : clipIds_) registry_->Remove(std::exchange(id, 0));
    registry_->Remove(std::exchange(playerId_, 0));
  }
}

bool CRealPlayer::BuildGraph(const std::string& path) {
  graph_ = platform::media::CreateFilterGraph();
  // If RenderFile fails, graph_ stays set. OpenURL then calls ReleaseGraph to drop it.
  if (!graph_ || FAILED(graph_->RenderFile(path.c_str(), nullptr))) return false;
  control_ = graph_.As<IMediaControl>(IID_IMediaControl);
  seeking_ = graph_.As<IMediaSeeking>(IID_IMediaSeeking);
  events_ = graph_.As<IMediaEventEx>(IID_IMediaEventEx);
  if (!control_ || !seeking_ || !events_) return false;
  // If several filters offer a video window, the last one found is used.
  for (auto& filter : FiltersOf(graph_.Get()))
    if (auto window = filter.As<IVideoWindow>(IID_IVideoWindow)) videoWindow_ = window;
  // Until a site takes it, the picture stays hidden.
  if (videoWindow_) videoWindow_->put_Visible(0);
  return true;
}

void CRealPlayer::ReleaseGraph() {
  // The graph is stopped before the window is detached from its owner and message drain.
  if (control_) control_->Stop();
  if (videoWindow_) {
    videoWindow_->put_Visible(0);
    videoWindow_->put_Owner(0);
    videoWindow_->put_MessageDrain(0);
  }
  videoWindow_.Reset();
  events_.Reset();
  seeking_.Reset();
  control_.Reset();
  graph_.Reset();
}

void CRealPlayer::PublishClip(const std::string& path) {
  const ClipMetadata clip = ReadClipMetadata(path);
  const std::string* texts[5] = {&clip.title, &clip.author, &clip.copyright, &clip.abstract, &clip.keywords};
  // Each text is written even when empty, so the keys also show a clip that has no such text.
  for (int key = 0; key < 5; ++key) registry_->SetString(clipIds_[key], *texts[key]);
}

template <typename Fn>
void CRealPlayer::ForEachAdviseSink(Fn&& fn) {
  // The sink list is copied under mutex_ but called outside it. A callback can therefore add
  // sinks, since AddAdviseSink takes only mutex_, while callMutex_ holds off removals until the
  // loop ends.
  std::lock_guard call(callMutex_);
  std::vector<ComPtr<IRealAdviseSink>> sinks;
  {
    std::lock_guard lock(mutex_);
    sinks = adviseSinks_;
  }
  for (auto& sink : sinks) fn(sink.Get());
}

void CRealPlayer::ReportError(ULONG code, const char* text) {
  std::lock_guard call(callMutex_);
  std::vector<ComPtr<IRealErrorSink>> sinks;
  {
    std::lock_guard lock(mutex_);
    sinks = errorSinks_;
  }
  for (auto& sink : sinks) sink->ErrorOccurred(kSeverityGeneral, code, 0, text, nullptr);
}

HRESULT CRealPlayer::OpenURL(const char* url) {
  if (!url) return E_INVALIDARG;
  // A player opens once. graph_ is cleared only by ReleaseGraph, so a second open before Shutdown
  // gives E_UNEXPECTED.
  if (graph_) return E_UNEXPECTED;
  const std::string path = PathOfUrl(url);
  std::error_code error;
  // The error_code overload does not throw. A missing path and a directory both count as not
  // found.
  if (!std::filesystem::is_regular_file(path, error)) {
    ReportError(kErrorFileNotFound, path.c_str());
    // The private error code doubles as the HRESULT returned.
    return static_cast<HRESULT>(kErrorFileNotFound);
  }
  if (!BuildGraph(path)) {
    ReleaseGraph();
    ReportError(kErrorNoGraph, path.c_str());
    return static_cast<HRESULT>(kErrorNoGraph);
  }
  PublishClip(path);
  ForEachAdviseSink([](IRealAdviseSink* sink) { sink->OnPresentationOpened(); });
  // A site is requested only when the graph has a video window to show in it.
  if (videoWindow_) AskForSite();
  // The thread starts only after sinks have been told of the open, so OnPosLength never precedes
  // OnPresentationOpened.
  StartReporting();
  return S_OK;
}

void CRealPlayer::AskForSite() {
  ComPtr<IRealSiteSupplier> supplier;
  {
    std::lock_guard lock(mutex_);
    supplier = siteSupplier_;
  }
  const ComPtr<CRealValues> properties = CRealValues::Create();
  const ComPtr<IRealBuffer> name = CRealBuffer::FromText("video");
  if (!supplier || !properties || !name) return;
  properties->SetPropertyCString("name", name.Get());
  // Only a successful request is recorded, so that Shutdown withdraws just that one.
  siteRequested_ = SUCCEEDED(supplier->SitesNeeded(kSiteRequestId, properties.Get()));
}

HRESULT CRealPlayer::Begin() {
  if (!control_) return E_UNEXPECTED;
  if (FAILED(control_->Run())) return E_FAIL;
  // The position is read after Run, so OnBegin receives where playback actually starts.
  const ULONG now = PositionMs();
  ForEachAdviseSink([now](IRealAdviseSink* sink) { sink->OnBegin(now); });
  return S_OK;
}

HRESULT CRealPlayer::Stop() {
  if (!control_) return E_UNEXPECTED;
  if (FAILED(control_->Stop())) return E_FAIL;
  ForEachAdviseSink([](IRealAdviseSink* sink) { sink->OnStop(); });
  return S_OK;
}

HRESULT CRealPlayer::Pause() {
  if (!control_) return E_UNEXPECTED;
  if (FAILED(control_->Pause())) return E_FAIL;
  const ULONG now = PositionMs();
  ForEachAdviseSink([now](IRealAdviseSink* sink) { sink->OnPause(now); });
  return S_OK;
}

HRESULT CRealPlayer::Seek(ULONG ms) {
  if (!seeking_) return E_UNEXPECTED;
  const ULONG before = PositionMs();
  ForEachAdviseSink([before, ms](IRealAdviseSink* sink) { sink->OnPreSeek(before, ms); });
  const ULONG length = LengthMs();
  // The target is clamped to the length when it is known, with 0 meaning unknown and no clamp.
  // Milliseconds become 100-ns units, so 2500 ms gives 25,000,000.
  LONGLONG target = static_cast<LONGLONG>(length > 0 ? std::min(ms, length) : ms) * 10000;
  if (FAILED(seeking_->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning)))
    return E_FAIL;
  // The position is read back after the seek, and OnPostSeek receives it rather than the requested
  // ms.
  const ULONG after = PositionMs();
  ForEachAdviseSink([before, after](IRealAdviseSink* sink) { sink->OnPostSeek(before, after); });
  return S_OK;
}

ULONG CRealPlayer::PositionMs() const {
  LONGLONG position = 0;
  if (!seeking_ || FAILED(seeking_->GetCurrentPosition(&position)) || position < 0) return 0;
  // Units of 100 ns are truncated to milliseconds, so 12,345,678 gives 1234. Negative or failed
  // reads give 0.
  return static_cast<ULONG>(position / 10000);
}

ULONG CRealPlayer::LengthMs() const {
  LONGLONG length = 0;
  if (!seeking_ || FAILED(seeking_->GetDuration(&length)) || length < 0) return 0;
  return static_cast<ULONG>(length / 10000);
}

HRESULT CRealPlayer::SetClientContext(IUnknown* context) {
  if (!context) return E_INVALIDARG;
  ComPtr<IRealSiteSupplier> supplier;
  // The result is not checked. If the context offers no supplier, siteSupplier_ becomes null and
  // AskForSite returns without a request.
  context->QueryInterface(IID_IRealSiteSupplier, supplier.PutVoid());
  std::lock_guard lock(mutex_);
  clientContext_ = ComPtr<IUnknown>(context);
  siteSupplier_ = std::move(supplier);
  return S_OK;
}

HRESULT CRealPlayer::AddAdviseSink(IRealAdviseSink* sink) {
  if (!sink) return E_INVALIDARG;
  std::lock_guard lock(mutex_);
  // Duplicates are kept, and that sink is then called once per entry.
  adviseSinks_.emplace_back(sink);
  return S_OK;
}

HRESULT CRealPlayer::RemoveAdviseSink(IRealAdviseSink* sink) {
  std::scoped_lock lock(callMutex_, mutex_);
  EraseObject(adviseSinks_, sink);
  return S_OK;
}

HRESULT CRealPlayer::GetId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = playerId_;
  return S_OK;
}

// The two BYTE arguments are ignored, so each error sink receives every error.
HRESULT CRealPlayer::AddErrorSink(IRealErrorSink* sink, BYTE, BYTE) {
  if (!sink) return E_INVALIDARG;
  std::lock_guard lock(mutex_);
  errorSinks_.emplace_back(sink);
  return S_OK;
}

HRESULT CRealPlayer::RemoveErrorSink(IRealErrorSink* sink) {
  std::scoped_lock lock(callMutex_, mutex_);
  EraseObject(errorSinks_, sink);
  return S_OK;
}

HRESULT CRealPlayer::GetErrorText(ULONG code, IRealBuffer** text) {
  if (!text) return E_POINTER;
  *text = CRealBuffer::FromText(ErrorText(code)).Detach();
  // Detach hands the buffer's reference to the caller. A null buffer means allocation failed.
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CRealPlayer::CreateInstance(REFCLSID clsid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Only the windowed site class can be made here.
  if (clsid != CLSID_IRealWindowedSite) return E_NOINTERFACE;
  const ComPtr<CRealWindowedSite> site = CRealWindowedSite::Create(this);
  if (!site) return E_OUTOFMEMORY;
  // The caller gets its own IUnknown reference, and the local ComPtr drops the creation reference.
  return site->QueryInterface(IID_IUnknown, object);
}

HRESULT CRealPlayer::AddSite(IRealSite* site) {
  if (!site) return E_INVALIDARG;
  // One site at a time is allowed. The current one must be removed before another can be added.
  if (site_) return E_UNEXPECTED;
  auto windowed = ComPtr<IRealSite>(site).As<IRealWindowedSite>(IID_IRealWindowedSite);
  // A site counts only if it offers IRealWindowedSite and already has a window.
  if (!windowed || !windowed->GetWindow()) return E_INVALIDARG;
  site_ = ComPtr<IRealSite>(site);
  if (videoWindow_) {
    const auto window = reinterpret_cast<OAHWND>(windowed->GetWindow());
    videoWindow_->put_Owner(window);
    videoWindow_->put_WindowStyle(WS_CHILD);
    videoWindow_->put_MessageDrain(window);
    LONG width = 0, height = 0;
    // Without IBasicVideo in the graph, the size stays 0×0.
    if (auto video = graph_.As<IBasicVideo>(IID_IBasicVideo)) video->GetVideoSize(&width, &height);
    videoWindow_->put_Visible(OATRUE);
    // The site is told the video's native size, and SiteResized then places the window to fit.
    site->SetSize({width, height});
  }
  return S_OK;
}

HRESULT CRealPlayer::RemoveSite(IRealSite* site) {
  // Only the site currently attached is accepted.
  if (!site || site != site_.Get()) return E_INVALIDARG;
  if (videoWindow_) {
    videoWindow_->put_Visible(0);
    videoWindow_->put_Owner(0);
    videoWindow_->put_MessageDrain(0);
  }
  if (auto ours = site_.As<IRealWindowedSite>(IID_IRealWindowedSite))
    static_cast<CRealWindowedSite*>(ours.Get())->ForgetHost();
  site_.Reset();
  return S_OK;
}

// The name filter and event type are ignored, so every hook sees every site event.
HRESULT CRealPlayer::AddHook(IRealEventHook* hook, const char*, WORD) {
  if (!hook) return E_INVALIDARG;
  std::lock_guard lock(mutex_);
  hooks_.emplace_back(hook);
  return S_OK;
}

HRESULT CRealPlayer::RemoveHook(IRealEventHook* hook, const char*, WORD) {
  std::scoped_lock lock(callMutex_, mutex_);
  EraseObject(hooks_, hook);
  return S_OK;
}

bool CRealPlayer::DispatchSiteEvent(IRealSite* site, RealSiteEvent* event) {
  std::lock_guard call(callMutex_);
  std::vector<ComPtr<IRealEventHook>> hooks;
  {
    std::lock_guard lock(mutex_);
    hooks = hooks_;
  }
  for (auto& hook : hooks) {
    hook->HandleEvent(site, event);
    // The first hook that sets handled stops the chain, and true tells the caller the event was
    // consumed.
    if (event->handled) return true;
  }
  return false;
}

void CRealPlayer::SiteResized(IRealSite* site, RealSize size) {
  // Resizes of any other site are ignored.
  if (site == site_.Get() && videoWindow_) videoWindow_->SetWindowPosition(0, 0, size.cx, size.cy);
}

void CRealPlayer::StartReporting() {
  // Only one reporting thread runs at a time.
  if (reporter_.joinable()) return;
  {
    platform::MutexLock lock(reportMutex_);
    // The flag is cleared so that a thread started after an earlier stop does not exit at once.
    reportStop_ = false;
  }
  // The thread uses this. StopReporting joins it, and Shutdown runs before the object is deleted.
  reporter_ = std::thread([this] { ReportLoop(); });
}

void CRealPlayer::StopReporting() {
  if (!reporter_.joinable()) return;
  {
    platform::MutexLock lock(reportMutex_);
    reportStop_ = true;
  }
  reportWake_.notify_all();
  // join waits for the current round to finish, including its sink callbacks.
  reporter_.join();
}

void CRealPlayer::ReportLoop() {
  platform::MutexLock lock(reportMutex_);
  // WaitFor returns true once reportStop_ is set and false on timeout. Each 100 ms timeout
  // therefore runs one report round, and a stop ends the loop at once.
  while (!lock.WaitFor(reportWake_, kReportInterval, [this]() REQUIRES(reportMutex_) { return reportStop_; })) {
    // The lock is released during the round, so StopReporting can set the flag without waiting for
    // it.
    lock.Unlock();
    const ULONG position = PositionMs();
    const ULONG length = LengthMs();
    ForEachAdviseSink([position, length](IRealAdviseSink* sink) { sink->OnPosLength(position, length); });
    LONG code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    // A timeout of 0 drains the queued events without blocking.
    while (events_->GetEvent(&code, &param1, &param2, 0) == S_OK) {
      // The parameters are freed straight away, since only the event code is used.
      events_->FreeEventParams(code, param1, param2);
      if (code == EC_ERRORABORT) ReportError(kErrorPlayback, ErrorText(kErrorPlayback));
      // After an abort (a file cut short, a stream that failed) the graph reports no
      // completion: the presentation ends once what was read before it has been shown.
      if (code == EC_COMPLETE || code == EC_ABORTED_STREAMS_ENDED)
        ForEachAdviseSink([](IRealAdviseSink* sink) { sink->OnPresentationClosed(); });
    }
    // The lock is retaken because WaitFor expects it held.
    lock.Lock();
  }
}
