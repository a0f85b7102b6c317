#include "platform/media/render/video_renderer.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/base/happens_before.h"
#include "platform/base/messages.h"
#include "platform/media/ffmpeg/frame_sample.h"
#include "platform/media/render/video_widget.h"

namespace platform::media {
namespace {
std::mutex resolverMutex;
VideoOwnerResolver& Resolver() {
  static VideoOwnerResolver resolver;
  return resolver;
}
}  // namespace

void SetVideoOwnerResolver(VideoOwnerResolver resolver) {
  std::lock_guard lock(resolverMutex);
  Resolver() = std::move(resolver);
}

// Without a resolver of the program's own, a framework window's widget parents the video.
QWidget* ResolveVideoOwner(HWND owner) {
  if (!owner) return nullptr;
  VideoOwnerResolver resolver;
  {
    std::lock_guard lock(resolverMutex);
    resolver = Resolver();
  }
  if (resolver) return resolver(owner);
  const auto target = FindWindowTarget(owner);
  return target ? static_cast<QWidget*>(target->NativeWindow()) : nullptr;
}
}  // namespace platform::media

using platform::media::VideoPicture;
using platform::media::VideoWidget;

// What the client sets, read by the GUI thread when it applies it.
struct VideoWindowState {
  OAHWND owner = 0;
  OAHWND drain = 0;
  LONG style = 0;
  LONG visible = OATRUE;
  RECT position{0, 0, 0, 0};
  bool positionSet = false;
  bool fullScreen = false;
  bool cursorHidden = false;
};

// Shared by the renderer and the work it queues for the GUI thread.
struct CVideoRenderer::Link {
  std::mutex mutex;  // guards everything but `widget`
  bool alive = true;
  bool widgetRequested = false;
  VideoWindowState state;
  VideoPicture picture;  // the newest picture
  REFERENCE_TIME pictureStart = -1;  // its stream time
  bool pictureQueued = false;
  QPointer<VideoWidget> widget;  // GUI thread only
  std::atomic<REFERENCE_TIME> shownStart{-1};  // stream time of the picture the window shows

  VideoWindowState Snapshot() {
    std::lock_guard lock(mutex);
    return state;
  }
};

namespace {
bool HaveGuiApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Queued GUI work as an event of its own: made here, run and deleted by Qt on the GUI thread
// (no slot object whose last reference another thread may drop). It tells TSan the ordering
// that the event queue's lock gives.
class GuiWorkEvent final : public QEvent {
 public:
  explicit GuiWorkEvent(std::function<void()> work) : QEvent(TypeId()), work_(std::move(work)) {}
  static QEvent::Type TypeId() {
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  void Run() { work_(); }

 private:
  std::function<void()> work_;
};

class GuiWorkReceiver final : public QObject {
 public:
  bool event(QEvent* event) override {
    platform::TakenOver(event);  // before reading it: the streaming thread made it
    if (event->type() != GuiWorkEvent::TypeId()) return QObject::event(event);
    static_cast<GuiWorkEvent*>(event)->Run();
    return true;
  }
};

// The process's one receiver, living on the GUI thread.
GuiWorkReceiver* GuiWork(QCoreApplication* app) {
  static const std::unique_ptr<GuiWorkReceiver> receiver = [app] {
    auto made = std::make_unique<GuiWorkReceiver>();
    made->moveToThread(app->thread());
    return made;
  }();
  return receiver.get();
}

// Runs `work` on the GUI thread: now when already there, else queued. The work holds the
// link, so it never reaches a renderer that is gone.
template <typename LinkT, typename Work>
void OnGuiThread(const std::shared_ptr<LinkT>& link, Work work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (QThread::currentThread() == app->thread()) {
    work(*link);
    return;
  }
  auto event = std::make_unique<GuiWorkEvent>([link, work] { work(*link); });
  platform::HandedOver(event.get());
  QCoreApplication::postEvent(GuiWork(app), event.release());
}

template <typename LinkT>
void ApplyWindowState(LinkT& link) {
  VideoWidget* w = link.widget;
  if (!w) return;
  const VideoWindowState state = link.Snapshot();
  QWidget* owner = platform::media::ResolveVideoOwner(reinterpret_cast<HWND>(state.owner));
  if (!state.fullScreen && w->parentWidget() != owner) w->setParent(owner);
  const VideoPicture picture = w->Picture();
  if (state.positionSet)
    w->setGeometry(state.position.left, state.position.top, state.position.Width(), state.position.Height());
  else if (!picture.IsNull() && w->size() != picture.Size())
    w->resize(picture.Size());
  if (state.cursorHidden)
    w->setCursor(Qt::BlankCursor);
  else
    w->unsetCursor();
  if (state.fullScreen) {
    if (w->parentWidget()) w->setParent(nullptr);
    w->showFullScreen();
  } else {
    if (w->isFullScreen()) w->showNormal();
    w->setVisible(state.visible != OAFALSE);
  }
}

// Hands the newest picture to the widget.
template <typename LinkT>
void ShowNewestPicture(LinkT& link) {
  VideoPicture picture;
  REFERENCE_TIME start = -1;
  bool fitToPicture = false;
  {
    std::lock_guard lock(link.mutex);
    link.pictureQueued = false;
    if (!link.alive) return;
    picture = link.picture;
    start = link.pictureStart;
    fitToPicture = !link.state.positionSet && !link.state.fullScreen;
  }
  VideoWidget* widget = link.widget;
  if (!widget) return;
  widget->SetPicture(picture);
  link.shownStart = start;
  // Without a rectangle of its own the window takes the picture's size.
  if (fitToPicture && !picture.IsNull() && widget->size() != picture.Size()) widget->resize(picture.Size());
  widget->update();
}
}  // namespace

CVideoRenderer::CVideoRenderer()
    : CBaseRenderer("Video Renderer", CLSID_VideoRenderer), link_(std::make_shared<Link>()) {}

CVideoRenderer::~CVideoRenderer() {
  bool hadWidget = false;
  {
    std::lock_guard lock(link_->mutex);
    link_->alive = false;
    hadWidget = link_->widgetRequested;
  }
  if (!hadWidget) return;
  // Deleted now, not by a deferred deletion: the library holding the widget's code may be
  // unloaded (a module that brought it in closes) before the event loop would run one. Nothing
  // of the widget is on the stack here: its input is only posted to the drain.
  OnGuiThread(link_, [](Link& link) { delete link.widget.data(); });
}

HRESULT CVideoRenderer::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IVideoWindow) {
    *out = static_cast<IVideoWindow*>(this);
  } else if (iid == IID_IBasicVideo) {
    *out = static_cast<IBasicVideo*>(this);
  } else if (iid == IID_IVideoFrameStep) {
    *out = static_cast<IVideoFrameStep*>(this);
  } else if (iid == IID_IVideoFrameProbe) {
    *out = static_cast<IVideoFrameProbe*>(this);
  } else {
    return CBaseRenderer::QueryOther(iid, out);
  }
  AddRef();
  return S_OK;
}

HRESULT CVideoRenderer::CheckMediaType(const CMediaType& mt) {
  const VIDEOINFOHEADER* vih = mt.VideoInfo();
  if (mt.majortype != MEDIATYPE_Video || !vih) return VFW_E_TYPE_NOT_ACCEPTED;
  if (mt.subtype != MEDIASUBTYPE_RGB32 && mt.subtype != MEDIASUBTYPE_DecodedFrame) return VFW_E_TYPE_NOT_ACCEPTED;
  if (vih->bmiHeader.biWidth <= 0 || vih->bmiHeader.biHeight == 0) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CVideoRenderer::GetMediaType(int position, CMediaType* mt) {
  // Decoded frames first: they are converted only when painted, at the window's size.
  if (position == 0) *mt = CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_DecodedFrame);
  else if (position == 1) *mt = CMediaType(MEDIATYPE_Video, MEDIASUBTYPE_RGB32);
  else return S_FALSE;
  return S_OK;
}

void CVideoRenderer::OnStartStreaming() {
  if (!HaveGuiApplication()) return;
  {
    std::lock_guard lock(link_->mutex);
    if (link_->widgetRequested) return;
    link_->widgetRequested = true;
  }
  // Queued, never waited for: the client may hold the graph's lock, which the GUI thread
  // could be waiting for.
  OnGuiThread(link_, [weak = std::weak_ptr<Link>(link_)](Link& link) {
    if (link.widget) return;
    const OAHWND ownerHandle = link.Snapshot().owner;
    QWidget* parent = platform::media::ResolveVideoOwner(reinterpret_cast<HWND>(ownerHandle));
    // Input over the picture is posted to the drain the client set last.
    auto* widget = new VideoWidget(parent, [weak](UINT m, WPARAM w, LPARAM l) {
      const std::shared_ptr<Link> shared = weak.lock();
      if (!shared) return;
      OAHWND drain = 0;
      {
        std::lock_guard lock(shared->mutex);
        if (shared->alive) drain = shared->state.drain;
      }
      if (drain) PostMessage(reinterpret_cast<HWND>(drain), m, w, l);
    });
    link.widget = widget;
    ShowNewestPicture(link);
    ApplyWindowState(link);
  });
}

void CVideoRenderer::Present(IMediaSample* sample) {
  const CMediaType& mt = Input()->CurrentMediaType();
  VideoPicture picture =
      mt.subtype == MEDIASUBTYPE_DecodedFrame ? VideoPicture::FromFrame(sample) : PictureOfPixels(sample, mt);
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  bool queue = false;
  {
    std::lock_guard lock(link_->mutex);
    link_->picture = std::move(picture);
    if (timed) link_->pictureStart = start;
    queue = link_->widgetRequested && !link_->pictureQueued;
    if (queue) link_->pictureQueued = true;
  }
  // One queued hand-over at a time: pictures arriving before it runs replace each other.
  if (queue) OnGuiThread(link_, [](Link& link) { ShowNewestPicture(link); });
  if (timed) presentedStart_ = start;
  {
    std::lock_guard lock(presentedMutex_);
    ++presented_;
  }
  presentedCv_.notify_all();
}

REFERENCE_TIME CVideoRenderer::PresentedStart() {
  {
    std::lock_guard lock(link_->mutex);
    if (!link_->widgetRequested) return presentedStart_;
  }
  return link_->shownStart;
}

bool CVideoRenderer::WaitForPresented(LONG count, DWORD timeoutMs) {
  std::unique_lock lock(presentedMutex_);
  return presentedCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return presented_ > count; });
}

VideoPicture CVideoRenderer::PictureOfPixels(IMediaSample* sample, const CMediaType& mt) {
  const VIDEOINFOHEADER* vih = mt.VideoInfo();
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const int w = vih->bmiHeader.biWidth;
  const bool bottomUp = vih->bmiHeader.biHeight > 0;
  const int h = bottomUp ? vih->bmiHeader.biHeight : -vih->bmiHeader.biHeight;
  // The image shares the sample's pixels and holds a reference to it until its last copy
  // (the renderer's or the widget's, on either thread) is gone.
  sample->AddRef();
  QImage image(
      data, w, h, w * 4, QImage::Format_RGB32, [](void* held) { static_cast<IMediaSample*>(held)->Release(); },
      sample);
  if (bottomUp) image = image.mirrored(false, true);
  return VideoPicture::FromImage(std::move(image));
}

HRESULT CVideoRenderer::DoRenderSample(IMediaSample* sample) {
  Present(sample);
  return S_OK;
}

void CVideoRenderer::OnReceiveFirstSample(IMediaSample* sample) { Present(sample); }

QImage CVideoRenderer::CurrentImage() {
  VideoPicture picture;
  {
    std::lock_guard lock(link_->mutex);
    picture = link_->picture;
  }
  return picture.ToImage();
}

QWidget* CVideoRenderer::Widget() { return link_->widget.data(); }

template <typename Change>
void CVideoRenderer::ChangeWindowState(Change change) {
  bool apply = false;
  {
    std::lock_guard lock(link_->mutex);
    change(link_->state);
    apply = link_->widgetRequested;
  }
  if (apply) OnGuiThread(link_, [](Link& link) { ApplyWindowState(link); });
}

HRESULT CVideoRenderer::put_Owner(OAHWND owner) {
  ChangeWindowState([owner](VideoWindowState& s) { s.owner = owner; });
  return S_OK;
}
HRESULT CVideoRenderer::get_Owner(OAHWND* owner) {
  if (!owner) return E_POINTER;
  *owner = link_->Snapshot().owner;
  return S_OK;
}
HRESULT CVideoRenderer::put_WindowStyle(LONG style) {
  std::lock_guard lock(link_->mutex);
  link_->state.style = style;
  return S_OK;
}
HRESULT CVideoRenderer::get_WindowStyle(LONG* style) {
  if (!style) return E_POINTER;
  *style = link_->Snapshot().style;
  return S_OK;
}
HRESULT CVideoRenderer::put_MessageDrain(OAHWND drain) {
  std::lock_guard lock(link_->mutex);
  link_->state.drain = drain;
  return S_OK;
}
HRESULT CVideoRenderer::get_MessageDrain(OAHWND* drain) {
  if (!drain) return E_POINTER;
  *drain = link_->Snapshot().drain;
  return S_OK;
}
HRESULT CVideoRenderer::put_Visible(LONG visible) {
  ChangeWindowState([visible](VideoWindowState& s) { s.visible = visible ? OATRUE : OAFALSE; });
  return S_OK;
}
HRESULT CVideoRenderer::get_Visible(LONG* visible) {
  if (!visible) return E_POINTER;
  *visible = link_->Snapshot().visible;
  return S_OK;
}
HRESULT CVideoRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  if (width < 0 || height < 0) return E_INVALIDARG;
  ChangeWindowState([&](VideoWindowState& s) {
    s.position = RECT{left, top, left + width, top + height};
    s.positionSet = true;
  });
  return S_OK;
}
HRESULT CVideoRenderer::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  const RECT position = link_->Snapshot().position;
  *left = position.left;
  *top = position.top;
  *width = position.Width();
  *height = position.Height();
  return S_OK;
}
HRESULT CVideoRenderer::put_FullScreenMode(LONG mode) {
  ChangeWindowState([mode](VideoWindowState& s) { s.fullScreen = mode != OAFALSE; });
  return S_OK;
}
HRESULT CVideoRenderer::get_FullScreenMode(LONG* mode) {
  if (!mode) return E_POINTER;
  *mode = link_->Snapshot().fullScreen ? OATRUE : OAFALSE;
  return S_OK;
}
HRESULT CVideoRenderer::SetWindowForeground(LONG focus) {
  OnGuiThread(link_, [focus](Link& link) {
    if (VideoWidget* w = link.widget) {
      w->window()->raise();
      if (focus) w->window()->activateWindow();
    }
  });
  return S_OK;
}
HRESULT CVideoRenderer::HideCursor(LONG hide) {
  ChangeWindowState([hide](VideoWindowState& s) { s.cursorHidden = hide != OAFALSE; });
  return S_OK;
}
HRESULT CVideoRenderer::IsCursorHidden(LONG* hidden) {
  if (!hidden) return E_POINTER;
  *hidden = link_->Snapshot().cursorHidden ? OATRUE : OAFALSE;
  return S_OK;
}

HRESULT CVideoRenderer::GetVideoSize(LONG* width, LONG* height) {
  if (!width || !height) return E_POINTER;
  const VIDEOINFOHEADER* vih = Input()->CurrentMediaType().VideoInfo();
  if (!vih) return VFW_E_NOT_CONNECTED;
  *width = vih->bmiHeader.biWidth;
  *height = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
  return S_OK;
}

HRESULT CVideoRenderer::get_AvgTimePerFrame(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  const VIDEOINFOHEADER* vih = Input()->CurrentMediaType().VideoInfo();
  if (!vih) return VFW_E_NOT_CONNECTED;
  *time = vih->AvgTimePerFrame;
  return S_OK;
}
