// The widget the video renderer paints into. Mouse input over it is forwarded to the drain;
// keys are left to the owner widget, which Qt offers them next.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>
#include <mutex>

#include "platform/base/mutex.h"
#include "platform/base/win_types.h"
#include "platform/media/ffmpeg/picture_scaler.h"
#include "platform/media/render/video_picture.h"

namespace platform::media {

class VideoWidget : public QWidget {
 public:
  using InputSink = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;
  VideoWidget(QWidget* parent, InputSink input);
  ~VideoWidget() override;
  void SetPicture(VideoPicture picture);
  VideoPicture Picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  bool PaintDirect(QPainter& painter, const QPaintEvent& event, const VideoPicture& picture);
  void Mouse(UINT message, QMouseEvent* event);
  void Forward(UINT message, WPARAM wParam, LPARAM lParam);
  mutable platform::Mutex mutex_;
  VideoPicture picture_ GUARDED_BY(mutex_);
  InputSink input_ GUARDED_BY(mutex_);
  // Painting only (GUI thread): the converted picture and the scaler, reused between paints.
  QImage canvas_;
  PictureScaler scaler_;
};

}  // namespace platform::media
