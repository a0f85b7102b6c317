/*
 * Puts a black child widget in the client's video owner and routes that window's key, mouse and
 * cursor messages to the site, which passes them to its host. Position and size are stored under
 * the lock, applied to the widget when it exists, and reported to the site watcher; SetSize also
 * tells the host. The host pointer is read under the lock each time, so ForgetHost stops later
 * calls. Destroy unhooks the window from the site before deleting it.
 */
#include "engine/realmedia_module/real_windowed_site.h"

#include <QCursor>
#include <QWidget>

#include <new>

#include "platform/media/render/video_renderer.h"
#include "platform/ui/window.h"

// The site's window: input and cursor questions go to the site.
class CRealSiteWindow final : public CWnd {
 public:
  explicit CRealSiteWindow(CRealWindowedSite* site) : site_(site) {}
  // Destroy calls this before the window goes, so messages that still arrive skip the site.
  void ForgetSite() { site_ = nullptr; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Input means key down or up and every message from WM_MOUSEMOVE to WM_MOUSEWHEEL; while a
    // site is set, these and the cursor question are answered here with 0 and skip the default
    // handling.
    const bool input = message == WM_KEYDOWN || message == WM_KEYUP ||
                       (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
    if (site_ && (input || message == kRealSetCursorMessage)) {
      RealSiteEvent event{GetSafeHwnd(), message, wParam, lParam, FALSE, FALSE};
      site_->OnWindowEvent(&event);
      // Only a handled cursor question changes the cursor: blank when a hook asked to hide it, an
      // arrow otherwise.
      if (message == kRealSetCursorMessage && event.handled && Widget())
        Widget()->setCursor(event.cursorHidden ? Qt::BlankCursor : Qt::ArrowCursor);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  CRealWindowedSite* site_;
};

ComPtr<CRealWindowedSite> CRealWindowedSite::Create(IRealSiteHost* host) {
  return ComPtr<CRealWindowedSite>(new (std::nothrow) CRealWindowedSite(host));
}

CRealWindowedSite::CRealWindowedSite(IRealSiteHost* host) : host_(host) {}

CRealWindowedSite::~CRealWindowedSite() { Destroy(); }

HRESULT CRealWindowedSite::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IRealWindowedSite, IRealSite, IRealValues>(this, iid, out, IID_IRealWindowedSite,
                                                                      IID_IRealSite, IID_IRealValues);
}

ULONG CRealWindowedSite::Release() {
  const ULONG count = refCount_.Decrement();
  if (count == 0) delete this;
  return count;
}

void CRealWindowedSite::ForgetHost() {
  platform::MutexLock lock(mutex_);
  host_ = nullptr;
}

IRealSiteHost* CRealWindowedSite::Host() const {
  platform::MutexLock lock(mutex_);
  return host_;
}

RealSize CRealWindowedSite::Size() const {
  platform::MutexLock lock(mutex_);
  return size_;
}

HRESULT CRealWindowedSite::Create(HWND parent, ULONG style) {
  if (window_) return E_UNEXPECTED;
  QWidget* parentWidget = platform::media::ResolveVideoOwner(parent);
  // A child site needs a parent widget; E_INVALIDARG is returned otherwise.
  if ((style & kRealSiteStyleChild) && !parentWidget) return E_INVALIDARG;
  auto window = std::make_unique<CRealSiteWindow>(this);
  auto* widget = new QWidget(parentWidget);  // owned by its parent, or deleted in Destroy
  widget->setAttribute(Qt::WA_NoSystemBackground);
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::black);
  widget->setPalette(palette);
  window->Attach(widget);
  RealPoint position;
  RealSize size;
  {
    platform::MutexLock lock(mutex_);
    position = position_;
    size = size_;
  }
  widget->setGeometry(position.x, position.y, size.cx, size.cy);
  if (style & kRealSiteStyleVisible) widget->show();
  window_ = std::move(window);
  return S_OK;
}

HRESULT CRealWindowedSite::Destroy() {
  if (!window_) return S_OK;
  window_->ForgetSite();
  // The widget is taken before the wrapper is reset and deleted after it.
  QWidget* widget = window_->Widget();
  window_.reset();
  delete widget;
  return S_OK;
}

HWND CRealWindowedSite::GetWindow() { return window_ ? window_->GetSafeHwnd() : nullptr; }

HRESULT CRealWindowedSite::AttachWatcher(IRealSiteWatcher* watcher) {
  if (!watcher) return E_INVALIDARG;
  {
    platform::MutexLock lock(mutex_);
    // One watcher at a time; it is told of the site outside the lock.
    if (watcher_) return E_UNEXPECTED;
    watcher_ = ComPtr<IRealSiteWatcher>(watcher);
  }
  watcher->AttachSite(this);
  return S_OK;
}

HRESULT CRealWindowedSite::DetachWatcher() {
  ComPtr<IRealSiteWatcher> watcher;
  {
    platform::MutexLock lock(mutex_);
    watcher = std::move(watcher_);
  }
  if (!watcher) return E_UNEXPECTED;
  watcher->DetachSite();
  return S_OK;
}

HRESULT CRealWindowedSite::SetPosition(RealPoint position) {
  ComPtr<IRealSiteWatcher> watcher;
  RealPoint old;
  {
    platform::MutexLock lock(mutex_);
    old = std::exchange(position_, position);
    watcher = watcher_;
  }
  // The watcher hears the old and new position after the new one is stored, outside the lock.
  if (watcher) watcher->ChangingPosition(old, position);
  if (window_ && window_->Widget()) window_->Widget()->move(position.x, position.y);
  return S_OK;
}

HRESULT CRealWindowedSite::SetSize(RealSize size) {
  // A negative size is refused before anything changes; zero is allowed.
  if (size.cx < 0 || size.cy < 0) return E_INVALIDARG;
  ComPtr<IRealSiteWatcher> watcher;
  RealSize old;
  {
    platform::MutexLock lock(mutex_);
    old = std::exchange(size_, size);
    watcher = watcher_;
  }
  if (watcher) watcher->ChangingSize(old, size);
  if (window_ && window_->Widget()) window_->Widget()->resize(size.cx, size.cy);
  // The host is told last, after the watcher and the widget have the new size.
  if (IRealSiteHost* host = Host()) host->SiteResized(this, size);
  return S_OK;
}

void CRealWindowedSite::OnWindowEvent(RealSiteEvent* event) {
  if (IRealSiteHost* host = Host()) host->DispatchSiteEvent(this, event);
}
