#include "platform/media/render/video_renderer.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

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
// Without a resolver of the program's own, a framework window's widget parents the video.
QWidget* ResolveOwner(OAHWND owner) {
  if (!owner) return nullptr;
  const HWND hwnd = reinterpret_cast<HWND>(owner);
  {
    std::lock_guard lock(resolverMutex);
    if (Resolver()) return Resolver()(hwnd);
  }
  const auto target = FindWindowTarget(hwnd);
  return target ? static_cast<QWidget*>(target->NativeWindow()) : nullptr;
}
}  // namespace

void SetVideoOwnerResolver(VideoOwnerResolver resolver) {
  std::lock_guard lock(resolverMutex);
  Resolver() = std::move(resolver);
}
}  // namespace platform::media

using platform::media::VideoPicture;
using platform::media::VideoWidget;

CVideoRenderer::CVideoRenderer() : CBaseRenderer("Video Renderer", CLSID_VideoRenderer) {}

CVideoRenderer::~CVideoRenderer() {
  if (VideoWidget* widget = widget_) {
    widget->ClearInput();
    widget->deleteLater();
  }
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

void CVideoRenderer::OnGuiThread(std::function<void()> fn, bool wait) {
  QObject* context = widget_ ? static_cast<QObject*>(widget_.data()) : static_cast<QObject*>(qApp);
  if (!context) return;
  if (QThread::currentThread() == context->thread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(context, std::move(fn), wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void CVideoRenderer::OnStartStreaming() {
  if (widget_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  OnGuiThread(
      [this] {
        QWidget* parent = platform::media::ResolveOwner(owner_);
        auto* widget = new VideoWidget(parent, [this](UINT m, WPARAM w, LPARAM l) { ForwardInput(m, w, l); });
        {
          std::lock_guard lock(mutex_);
          widget_ = widget;
        }
        ApplyWindowState();
      },
      true);
}

void CVideoRenderer::ApplyWindowState() {
  VideoWidget* w = widget_;
  if (!w) return;
  QWidget* owner = platform::media::ResolveOwner(owner_);
  if (!fullScreen_ && w->parentWidget() != owner) w->setParent(owner);
  const VideoPicture picture = w->Picture();
  if (positionSet_)
    w->setGeometry(position_.left, position_.top, position_.Width(), position_.Height());
  else if (!picture.IsNull() && w->size() != picture.Size())
    w->resize(picture.Size());
  if (cursorHidden_)
    w->setCursor(Qt::BlankCursor);
  else
    w->unsetCursor();
  if (fullScreen_) {
    if (w->parentWidget()) w->setParent(nullptr);
    w->showFullScreen();
  } else {
    if (w->isFullScreen()) w->showNormal();
    w->setVisible(visible_ != OAFALSE);
  }
}

void CVideoRenderer::Present(IMediaSample* sample) {
  const CMediaType& mt = Input()->CurrentMediaType();
  const VideoPicture picture =
      mt.subtype == MEDIASUBTYPE_DecodedFrame ? VideoPicture::FromFrame(sample) : PictureOfPixels(sample, mt);
  {
    std::lock_guard lock(mutex_);
    picture_ = picture;
    if (VideoWidget* widget = widget_) {
      widget->SetPicture(picture);
      const bool fitToPicture = !positionSet_ && !fullScreen_;
      QMetaObject::invokeMethod(
          widget,
          [widget, fitToPicture, size = picture.Size()] {
            // Without a rectangle of its own the window takes the picture's size.
            if (fitToPicture && widget->size() != size) widget->resize(size);
            widget->update();
          },
          Qt::QueuedConnection);
    }
  }
  ++presented_;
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
    std::lock_guard lock(mutex_);
    picture = picture_;
  }
  return picture.ToImage();
}

QWidget* CVideoRenderer::Widget() { return widget_.data(); }

void CVideoRenderer::ForwardInput(UINT message, WPARAM wParam, LPARAM lParam) {
  if (drain_) PostMessage(reinterpret_cast<HWND>(drain_), message, wParam, lParam);
}

HRESULT CVideoRenderer::put_Owner(OAHWND owner) {
  owner_ = owner;
  OnGuiThread([this] { ApplyWindowState(); }, false);
  return S_OK;
}
HRESULT CVideoRenderer::get_Owner(OAHWND* owner) {
  if (!owner) return E_POINTER;
  *owner = owner_;
  return S_OK;
}
HRESULT CVideoRenderer::put_WindowStyle(LONG style) {
  style_ = style;
  return S_OK;
}
HRESULT CVideoRenderer::get_WindowStyle(LONG* style) {
  if (!style) return E_POINTER;
  *style = style_;
  return S_OK;
}
HRESULT CVideoRenderer::put_MessageDrain(OAHWND drain) {
  drain_ = drain;
  return S_OK;
}
HRESULT CVideoRenderer::get_MessageDrain(OAHWND* drain) {
  if (!drain) return E_POINTER;
  *drain = drain_;
  return S_OK;
}
HRESULT CVideoRenderer::put_Visible(LONG visible) {
  visible_ = visible ? OATRUE : OAFALSE;
  if (widget_) OnGuiThread([this] { ApplyWindowState(); }, false);
  return S_OK;
}
HRESULT CVideoRenderer::get_Visible(LONG* visible) {
  if (!visible) return E_POINTER;
  *visible = visible_;
  return S_OK;
}
HRESULT CVideoRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  if (width < 0 || height < 0) return E_INVALIDARG;
  position_ = RECT{left, top, left + width, top + height};
  positionSet_ = true;
  if (widget_) OnGuiThread([this] { ApplyWindowState(); }, false);
  return S_OK;
}
HRESULT CVideoRenderer::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  *left = position_.left;
  *top = position_.top;
  *width = position_.Width();
  *height = position_.Height();
  return S_OK;
}
HRESULT CVideoRenderer::put_FullScreenMode(LONG mode) {
  fullScreen_ = mode != OAFALSE;
  if (widget_) OnGuiThread([this] { ApplyWindowState(); }, false);
  return S_OK;
}
HRESULT CVideoRenderer::get_FullScreenMode(LONG* mode) {
  if (!mode) return E_POINTER;
  *mode = fullScreen_ ? OATRUE : OAFALSE;
  return S_OK;
}
HRESULT CVideoRenderer::SetWindowForeground(LONG focus) {
  if (widget_)
    OnGuiThread(
        [this, focus] {
          if (VideoWidget* w = widget_) {
            w->window()->raise();
            if (focus) w->window()->activateWindow();
          }
        },
        false);
  return S_OK;
}
HRESULT CVideoRenderer::HideCursor(LONG hide) {
  cursorHidden_ = hide != OAFALSE;
  if (widget_) OnGuiThread([this] { ApplyWindowState(); }, false);
  return S_OK;
}
HRESULT CVideoRenderer::IsCursorHidden(LONG* hidden) {
  if (!hidden) return E_POINTER;
  *hidden = cursorHidden_ ? OATRUE : OAFALSE;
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
