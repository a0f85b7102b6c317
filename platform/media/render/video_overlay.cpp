/*
 * Shows an image over a video widget as a transparent child widget. AttachOverlay creates that
 * child on the video widget's thread. The child then polls an OverlayFeed every 40 ms and repaints
 * only when the feed's generation number changes. The feed's mutex guards its provider, so the
 * provider can be swapped or cleared from another thread between polls.
 */
#include "platform/media/render/video_overlay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/base/happens_before.h"

namespace platform::media {
namespace {

class OverlayWidget final : public QWidget {
 public:
  OverlayWidget(QWidget* video, std::shared_ptr<OverlayFeed> feed) : QWidget(video), feed_(std::move(feed)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(video->rect());
    video->installEventFilter(this);
    timer_.setInterval(40);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
    Poll();
    show();
  }

 protected:
  // Returning false lets the video widget handle its own resize as usual; the overlay only copies
  // the new rectangle.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(rect(), image_);
  }

 private:
  // The generation starts at 0, so a provider that first reports 0 shows nothing until its number
  // changes.
  void Poll() {
    auto [generation, image] = feed_->Take();
    if (generation == generation_) return;
    generation_ = generation;
    image_ = std::move(image);
    update();
  }

  std::shared_ptr<OverlayFeed> feed_;
  QTimer timer_;
  std::uint64_t generation_ = 0;
  QImage image_;
};

}  // namespace

void OverlayFeed::SetProvider(Provider provider) {
  platform::MutexLock lock(mutex_);
  provider_ = std::move(provider);
}

std::pair<std::uint64_t, QImage> OverlayFeed::Take() {
  platform::MutexLock lock(mutex_);
  // A cleared feed reports all-ones, which differs from the starting 0, so a widget that had an
  // image drops it and then paints nothing.
  if (!provider_) return {~std::uint64_t{0}, QImage()};
  return provider_();
}

void AttachOverlay(QWidget* videoWidget, std::shared_ptr<OverlayFeed> feed) {
  if (!videoWidget) return;
  // The video widget may be destroyed before the queued call runs; the guarded pointer is then
  // null and no overlay is made.
  QPointer<QWidget> target(videoWidget);
  platform::HandedOver(QCoreApplication::instance());  // the GUI thread's queue orders the call
  QMetaObject::invokeMethod(
      videoWidget,
      [target, feed] {
        platform::TakenOver(QCoreApplication::instance());
        if (target) new OverlayWidget(target, feed);  // owned by the video widget
      },
      Qt::AutoConnection);
}

}  // namespace platform::media
