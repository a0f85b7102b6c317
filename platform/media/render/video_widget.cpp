#include "platform/media/render/video_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/media/render/video_renderer.h"

namespace platform::media {

VideoWidget::VideoWidget(QWidget* parent, InputSink input) : QWidget(parent), input_(std::move(input)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
}

void VideoWidget::SetImage(QImage image) {
  std::lock_guard lock(mutex_);
  image_ = std::move(image);
}

QImage VideoWidget::Image() const {
  std::lock_guard lock(mutex_);
  return image_;
}

void VideoWidget::ClearInput() {
  std::lock_guard lock(mutex_);
  input_ = nullptr;
}

void VideoWidget::Forward(UINT message, WPARAM wParam, LPARAM lParam) {
  InputSink input;
  {
    std::lock_guard lock(mutex_);
    input = input_;
  }
  if (input) input(message, wParam, lParam);
}

void VideoWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QImage image = Image();
  if (image.isNull()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // The picture is opaque: a plain copy, no blending.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(rect(), image);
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
void VideoWidget::keyPressEvent(QKeyEvent* e) { Forward(WM_KEYDOWN, static_cast<WPARAM>(e->nativeVirtualKey()), 1); }
void VideoWidget::keyReleaseEvent(QKeyEvent* e) { Forward(WM_KEYUP, static_cast<WPARAM>(e->nativeVirtualKey()), 1); }

}  // namespace platform::media
