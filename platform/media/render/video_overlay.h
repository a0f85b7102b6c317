// An image drawn over the video window's picture (sub-pictures, button highlights): a
// transparent child of the video widget that scales an image of the picture's size to the
// widget, as the picture is. The image comes from a feed that the widget polls every 40 ms.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/base/mutex.h"

class QWidget;

namespace platform::media {

class OverlayFeed {
 public:
  // Gives the image to show and a number that changes whenever the image does.
  using Provider = std::function<std::pair<std::uint64_t, QImage>()>;
  void SetProvider(Provider provider);
  // The provider goes away (its owner is being destroyed); nothing is drawn from now on.
  void Clear() { SetProvider(nullptr); }
  std::pair<std::uint64_t, QImage> Take();

 private:
  platform::Mutex mutex_;
  Provider provider_ GUARDED_BY(mutex_);
};

// Puts an overlay fed by `feed` over `videoWidget` (from any thread; it is made on the
// widget's thread).
void AttachOverlay(QWidget* videoWidget, std::shared_ptr<OverlayFeed> feed);

}  // namespace platform::media
