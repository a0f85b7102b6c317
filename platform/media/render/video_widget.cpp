#include "platform/media/render/video_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include "platform/base/window_messages.h"
#include "platform/media/render/video_renderer.h"

namespace platform::media {

VideoWidget::VideoWidget(QWidget* parent, InputSink input) : QWidget(parent), input_(std::move(input)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
}

VideoWidget::~VideoWidget() = default;

void VideoWidget::SetPicture(VideoPicture picture) {
  platform::MutexLock lock(mutex_);
  picture_ = std::move(picture);
}

VideoPicture VideoWidget::Picture() const {
  platform::MutexLock lock(mutex_);
  return picture_;
}

void VideoWidget::Forward(UINT message, WPARAM wParam, LPARAM lParam) {
  InputSink input;
  {
    platform::MutexLock lock(mutex_);
    input = input_;
  }
  if (input) input(message, wParam, lParam);
}

// When the whole widget is repainted into a 32-bit raster image (the window's back buffer),
// the picture is converted straight into it: no intermediate image and no second copy.
bool VideoWidget::PaintDirect(QPainter& painter, const QPaintEvent& event, const VideoPicture& picture) {
  if (!picture.IsFrame() || devicePixelRatioF() != 1.0 || event.region() != QRegion(rect())) return false;
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return false;
  auto* target = static_cast<QImage*>(device);
  const QImage::Format format = target->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return false;
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate) return false;
  const QRect area(QPoint(qRound(transform.dx()), qRound(transform.dy())), size());
  if (!target->rect().contains(area)) return false;
  return picture.RenderInto(target->bits(), static_cast<int>(target->bytesPerLine()), area, &scaler_);
}

void VideoWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const VideoPicture picture = Picture();
  if (PaintDirect(painter, *event, picture)) return;
  // Converted and scaled in one pass to the size painted, so drawing is a plain copy.
  const qreal ratio = devicePixelRatioF();
  const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
  if (!picture.RenderInto(&canvas_, pixels, &scaler_)) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  canvas_.setDevicePixelRatio(ratio);
  // The picture is opaque: no blending.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(0, 0), canvas_);
}

void VideoWidget::Mouse(UINT message, QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  WPARAM keys = 0;
  if (event->buttons() & Qt::LeftButton) keys |= 0x0001;
  if (event->buttons() & Qt::RightButton) keys |= 0x0002;
  Forward(message, keys, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x()), static_cast<WORD>(p.y()))));
}

void VideoWidget::mousePressEvent(QMouseEvent* e) {
  Mouse(e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, e);
}
void VideoWidget::mouseReleaseEvent(QMouseEvent* e) {
  Mouse(e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP, e);
}
void VideoWidget::mouseDoubleClickEvent(QMouseEvent* e) { Mouse(WM_LBUTTONDBLCLK, e); }
void VideoWidget::mouseMoveEvent(QMouseEvent* e) { Mouse(WM_MOUSEMOVE, e); }
// Keys go on to the owner (the drain of every client) as keys a widget leaves do, with their
// modifiers and Qt's key code: forwarded as messages they carried the X key symbol where a
// virtual key belongs, and Esc never arrived.
void VideoWidget::keyPressEvent(QKeyEvent* e) { e->ignore(); }
void VideoWidget::keyReleaseEvent(QKeyEvent* e) { e->ignore(); }

}  // namespace platform::media
