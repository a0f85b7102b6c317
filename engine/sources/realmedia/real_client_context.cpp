/*
 * Implements the client context handed to an outside Real player. It answers the player's advise,
 * error, authentication, site-supply and site-watcher callbacks, turns them into events posted to
 * the host, and records position, length and the first video size. Create builds it and Attach
 * registers it as a hook and advise sink; Detach undoes both, dismantles every site it supplied
 * and drops all references. mutex_ guards the shared state, and calls to outside objects use
 * copies taken under the lock and are made after releasing it.
 */
#include "engine/sources/realmedia/real_client_context.h"

#include <new>
#include <utility>
#include <vector>

#include "engine/interface/player_types.h"
#include "platform/base/messages.h"

namespace {
bool IsForwardedInput(UINT message) {
  // Key down/up and every message from WM_MOUSEMOVE through WM_MOUSEWHEEL count as input.
  return message == WM_KEYDOWN || message == WM_KEYUP || (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

// The site's window, when the site is a windowed one.
HWND WindowOf(IRealSite* site) {
  // Null when the site does not expose the windowed interface.
  auto windowed = ComPtr<IRealSite>(site).As<IRealWindowedSite>(IID_IRealWindowedSite);
  return windowed ? windowed->GetWindow() : nullptr;
}
}  // namespace

// Returns null for a missing player or host, or when clip info cannot be made. The nothrow new
// also yields null on allocation failure, and Attach runs only on success.
ComPtr<CRealClientContext> CRealClientContext::Create(IRealPlayer* player, IRealClientHost* host) {
  ComPtr<CRealClipInfo> clipInfo = CRealClipInfo::Create();
  if (!player || !host || !clipInfo) return nullptr;
  ComPtr<CRealClientContext> context(new (std::nothrow) CRealClientContext(player, host, std::move(clipInfo)));
  if (context) context->Attach();
  return context;
}

CRealClientContext::CRealClientContext(IRealPlayer* player, IRealClientHost* host, ComPtr<CRealClipInfo> clipInfo)
    : host_(host), player_(player), clipInfo_(std::move(clipInfo)) {}

void CRealClientContext::Attach() {
  // Each of these interfaces is optional, and the hook is added only when the player has a hook
  // manager.
  siteManager_ = player_.As<IRealSiteManager>(IID_IRealSiteManager);
  classFactory_ = player_.As<IRealCommonClassFactory>(IID_IRealCommonClassFactory);
  hookManager_ = player_.As<IRealEventHookManager>(IID_IRealEventHookManager);
  if (hookManager_) hookManager_->AddHook(this, nullptr, 0);
  player_->AddAdviseSink(this);
  clipInfo_->Start(player_.Get());
}

HRESULT CRealClientContext::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IRealAuthenticationRequest, IRealAdviseSink, IRealErrorSink, IRealSiteSupplier,
                           IRealSiteWatcher>(this, iid, out, IID_IRealAuthenticationRequest, IID_IRealAdviseSink,
                                             IID_IRealErrorSink, IID_IRealSiteSupplier, IID_IRealSiteWatcher);
}

ULONG CRealClientContext::Release() {
  const ULONG count = refCount_.Decrement();
  if (count == 0) delete this;
  return count;
}

// The references are copied under the lock and the player is called without it held, so its
// callbacks into this context can take mutex_ themselves.
void CRealClientContext::Detach() {
  ComPtr<IRealPlayer> player;
  ComPtr<IRealEventHookManager> hookManager;
  ComPtr<IRealSiteManager> siteManager;
  {
    platform::MutexLock lock(mutex_);
    player = player_;
    hookManager = hookManager_;
    siteManager = siteManager_;
  }
  if (hookManager) hookManager->RemoveHook(this, nullptr, 0);
  if (player) player->RemoveAdviseSink(this);
  // The sites this context made go with it (the outside engine may already be unloaded
  // when it would ask for that itself).
  std::map<ULONG, ComPtr<IRealSite>> sites;
  {
    platform::MutexLock lock(mutex_);
    // Emptying sites_ first means a later SitesNotNeeded for these ids finds nothing and returns
    // E_INVALIDARG, so each site is removed only once.
    sites = std::exchange(sites_, {});
  }
  for (auto& [id, site] : sites) {
    if (siteManager) siteManager->RemoveSite(site.Get());
    // Every stored site had its watcher attached, since SitesNeeded stores a site only after
    // AttachWatcher succeeded.
    DismantleSite(site.Get(), true);
  }
  clipInfo_->End();
  // Once host_ is cleared, Post sends nothing and Owner returns null.
  platform::MutexLock lock(mutex_);
  host_ = nullptr;
  attachedSite_.Reset();
  siteManager_.Reset();
  classFactory_.Reset();
  hookManager_.Reset();
  player_.Reset();
}

void CRealClientContext::Post(int category, int code) {
  platform::MutexLock lock(mutex_);
  // The host is called with mutex_ held.
  if (host_) host_->PostPlayerEvent(category, code);
}

HWND CRealClientContext::Owner() const {
  platform::MutexLock lock(mutex_);
  return host_ ? host_->VideoOwner() : nullptr;
}

int CRealClientContext::PositionMs() const {
  platform::MutexLock lock(mutex_);
  return positionMs_;
}

int CRealClientContext::LengthMs() const {
  platform::MutexLock lock(mutex_);
  return lengthMs_;
}

RealSize CRealClientContext::VideoSize() const {
  platform::MutexLock lock(mutex_);
  return videoSize_;
}

bool CRealClientContext::HasSite() const { return static_cast<bool>(AttachedSite()); }

ComPtr<IRealSite> CRealClientContext::AttachedSite() const {
  platform::MutexLock lock(mutex_);
  return attachedSite_;
}

// HandleEvent answers kRealSetCursorMessage from this flag, so the flag is set before the message
// is sent to the site's window.
void CRealClientContext::SetCursorHidden(bool hidden) {
  {
    platform::MutexLock lock(mutex_);
    cursorHidden_ = hidden;
  }
  const ComPtr<IRealSite> site = AttachedSite();
  if (HWND window = site ? WindowOf(site.Get()) : nullptr) SendMessage(window, kRealSetCursorMessage, 0, 0);
}

HRESULT CRealClientContext::GetAuthentication(IRealAuthenticationResponse* response) {
  // The host hears of the request, then the request is refused; the result is S_OK either way.
  Post(kEventCategoryError, kEventAuthenticationRequest);
  // Media that needs a password is refused.
  if (response) response->AuthenticationDone(REAL_E_NOT_AUTHORIZED, nullptr, nullptr);
  return S_OK;
}

HRESULT CRealClientContext::ErrorOccurred(BYTE, ULONG code, ULONG, const char*, const char*) {
  ComPtr<IRealPlayer> player;
  {
    platform::MutexLock lock(mutex_);
    player = player_;
  }
  // Outside errors are not passed on; their text is asked for and let go.
  if (auto messages = player.As<IRealErrorMessages>(IID_IRealErrorMessages)) {
    ComPtr<IRealBuffer> text;
    // The text buffer is released when it leaves scope, and S_OK is returned even when no text is
    // found.
    messages->GetErrorText(code, text.Put());
  }
  return S_OK;
}

HRESULT CRealClientContext::OnPosLength(ULONG position, ULONG length) {
  bool lengthChanged = false;
  {
    platform::MutexLock lock(mutex_);
    positionMs_ = static_cast<int>(position);
    // The length is compared before it is stored, so 0 then 3000 posts one change and a second
    // 3000 posts none. Position changes post nothing.
    lengthChanged = static_cast<int>(length) != lengthMs_;
    lengthMs_ = static_cast<int>(length);
  }
  if (lengthChanged) Post(kEventCategoryNotify, kEventMediaChanged);
  return S_OK;
}

HRESULT CRealClientContext::OnPresentationOpened() {
  // The texts of the presentation are there now: GetMediaInfo has them before playback.
  clipInfo_->Read();
  Post(kEventCategoryNotify, kEventMediaChanged);
  return S_OK;
}

HRESULT CRealClientContext::OnPresentationClosed() {
  Post(kEventCategoryNotify, kEventMediaChanged);
  // Media changed is posted before end of media.
  Post(kEventCategoryNotify, kEventEndOfMedia);
  return S_OK;
}

HRESULT CRealClientContext::OnBegin(ULONG) {
  clipInfo_->Read();
  return S_OK;
}

// watcherAttached is false only when AttachWatcher itself failed, so no watcher is detached then.
void CRealClientContext::DismantleSite(IRealSite* site, bool watcherAttached) {
  if (!site) return;
  if (watcherAttached) site->DetachWatcher();
  if (auto windowed = ComPtr<IRealSite>(site).As<IRealWindowedSite>(IID_IRealWindowedSite)) windowed->Destroy();
}

// Creates a windowed site through the class factory and copies "playto" into "channel", or else
// "name" into "LayoutGroup". It then opens the window under the host's video owner, watches the
// site and adds it to the manager, and stores it under requestId. A failure after the watcher is
// attached dismantles the site.
HRESULT CRealClientContext::SitesNeeded(ULONG requestId, IRealValues* properties) {
  if (!properties) return E_INVALIDARG;
  ComPtr<IRealCommonClassFactory> factory;
  ComPtr<IRealSiteManager> manager;
  {
    platform::MutexLock lock(mutex_);
    factory = classFactory_;
    manager = siteManager_;
  }
  if (!factory || !manager) return E_UNEXPECTED;
  ComPtr<IUnknown> object;
  HRESULT hr = factory->CreateInstance(CLSID_IRealWindowedSite, object.PutVoid());
  if (FAILED(hr)) return hr;
  if (!object) return E_FAIL;
  ComPtr<IRealWindowedSite> windowed;
  ComPtr<IRealSite> site;
  ComPtr<IRealValues> values;
  if (FAILED(hr = object->QueryInterface(IID_IRealWindowedSite, windowed.PutVoid())) ||
      FAILED(hr = object->QueryInterface(IID_IRealSite, site.PutVoid())) ||
      FAILED(hr = object->QueryInterface(IID_IRealValues, values.PutVoid())))
    return hr;
  ComPtr<IRealBuffer> text;
  if (SUCCEEDED(properties->GetPropertyCString("playto", text.Put())) && text)
    values->SetPropertyCString("channel", text.Get());
  else if (SUCCEEDED(properties->GetPropertyCString("name", text.Put())) && text)
    values->SetPropertyCString("LayoutGroup", text.Get());
  const ULONG style = kRealSiteStyleChild | kRealSiteStyleVisible | kRealSiteStyleClipChildren;
  if (FAILED(hr = windowed->Create(Owner(), style))) return hr;
  if (FAILED(hr = site->AttachWatcher(this))) {
    DismantleSite(site.Get(), false);
    return hr;
  }
  if (FAILED(hr = manager->AddSite(site.Get()))) {
    DismantleSite(site.Get(), true);
    return hr;
  }
  platform::MutexLock lock(mutex_);
  // A repeated requestId replaces the site stored under it.
  sites_[requestId] = std::move(site);
  return S_OK;
}

HRESULT CRealClientContext::SitesNotNeeded(ULONG requestId) {
  ComPtr<IRealSite> site;
  ComPtr<IRealSiteManager> manager;
  {
    platform::MutexLock lock(mutex_);
    const auto it = sites_.find(requestId);
    // An unknown id is refused. A known one is erased under the lock, then removed and dismantled
    // outside it.
    if (it == sites_.end()) return E_INVALIDARG;
    site = std::move(it->second);
    sites_.erase(it);
    manager = siteManager_;
  }
  if (manager) manager->RemoveSite(site.Get());
  DismantleSite(site.Get(), true);
  return S_OK;
}

HRESULT CRealClientContext::AttachSite(IRealSite* site) {
  bool already = false;
  {
    platform::MutexLock lock(mutex_);
    // The first attached site is kept. A second AttachSite leaves it in place, posts a playback
    // error and still returns S_OK.
    if (attachedSite_)
      already = true;
    else
      attachedSite_ = ComPtr<IRealSite>(site);
  }
  if (already) Post(kEventCategoryError, kEventPlaybackError);
  return S_OK;
}

HRESULT CRealClientContext::DetachSite() {
  bool none = false;
  {
    platform::MutexLock lock(mutex_);
    none = !attachedSite_;
    attachedSite_.Reset();
  }
  // Detaching when no site is attached posts a playback error.
  if (none) Post(kEventCategoryError, kEventPlaybackError);
  return S_OK;
}

HRESULT CRealClientContext::ChangingSize(RealSize, RealSize newSize) {
  platform::MutexLock lock(mutex_);
  // Only the first size with both sides nonzero is kept: 0x0 to 320x240 is stored, and a later
  // 640x480 is ignored.
  if (videoSize_.cx == 0 && videoSize_.cy == 0 && newSize.cx != 0 && newSize.cy != 0) videoSize_ = newSize;
  return S_OK;
}

HRESULT CRealClientContext::HandleEvent(IRealSite*, RealSiteEvent* event) {
  const HWND owner = Owner();
  // Events are dropped while there is no live owner window.
  if (!event || !owner || !IsWindow(owner)) return S_OK;
  if (event->message == kRealSetCursorMessage) {
    platform::MutexLock lock(mutex_);
    // The cursor query is answered from cursorHidden_ and marked handled.
    event->cursorHidden = cursorHidden_ ? TRUE : FALSE;
    event->handled = TRUE;
  } else if (IsForwardedInput(event->message)) {
    // The client's window gets the clicks and keys made on the video.
    PostMessage(owner, event->message, event->wParam, event->lParam);
  }
  return S_OK;
}
