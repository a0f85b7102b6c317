/*
 * A Qt widget that drives a session live: a timer renders the next frame and asks for a repaint,
 * and painting scales the session's pixels to the window. Resizing gives the session a new buffer,
 * and clicks are passed on.
 */
#include "visualizations/host/vis_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace vishost {
CVisWindow::CVisWindow(CHostSession& session, double framesPerSecond) : session_(session) {
  setWindowTitle("Visualization host");
  resize(session.Width(), session.Height());
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  timer_.start(static_cast<int>(std::lround(1000.0 / framesPerSecond)));
}

void CVisWindow::Tick() {
  session_.RenderNext();
  update();
}

void CVisWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::vector<std::uint32_t> pixels = session_.TopDownPixels();
  if (pixels.empty()) return;
  // The image wraps the local copy without copying it, and Format_RGB32 reads the 0xFFRRGGBB words
  // as they are.
  const QImage image(reinterpret_cast<const uchar*>(pixels.data()), session_.Width(), session_.Height(),
                     session_.Width() * 4, QImage::Format_RGB32);
  painter.drawImage(rect(), image);
}

void CVisWindow::resizeEvent(QResizeEvent*) { session_.Resize(width(), height()); }

void CVisWindow::mousePressEvent(QMouseEvent* event) {
  session_.Click(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
}
}  // namespace vishost
