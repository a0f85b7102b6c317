// The widget the video renderer paints into.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <mutex>

#include "platform/base/win_types.h"

namespace platform::media {

class VideoWidget : public QWidget {
 public:
  using InputSink = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;
  VideoWidget(QWidget* parent, InputSink input);
  void SetImage(QImage image);
  QImage Image() const;
  // Input goes nowhere from now on (the renderer is going away).
  void ClearInput();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void Mouse(UINT message, QMouseEvent* event);
  void Forward(UINT message, WPARAM wParam, LPARAM lParam);
  mutable std::mutex mutex_;
  QImage image_;
  InputSink input_;
};

}  // namespace platform::media
