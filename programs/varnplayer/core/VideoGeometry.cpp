/*
 * Size arithmetic for the video window. It fits the picture into the client area with its aspect
 * kept, corrects the rectangle dragged while the window is sized, and turns a mouse-wheel delta
 * into a seek direction and step.
 */
#include "programs/varnplayer/core/VideoGeometry.h"

#include <cstdint>

#include "engine/interface/PlayerTypes.h"

namespace varnplayer {

VideoRect FitVideoRect(unsigned videoWidth, unsigned videoHeight, int clientWidth, int clientHeight) {
  const unsigned width = static_cast<unsigned>(clientWidth);
  const unsigned height = static_cast<unsigned>(clientHeight);
  VideoRect rect;
  // Cross products in 64 bits decide which side limits the picture. For 720x576 in 1920x1080,
  // 1,105,920 beats 777,600, so the height fills and the width is 720*1080/576.1 = 1349, placed at
  // x 285. The added 0.1 keeps a zero video size from dividing by zero.
  if (static_cast<std::uint64_t>(videoHeight) * width > static_cast<std::uint64_t>(videoWidth) * height) {
    rect.width = static_cast<int>(videoWidth * static_cast<double>(height) / (videoHeight + 0.1));
    rect.height = clientHeight;
    rect.x = static_cast<int>((clientWidth - rect.width) * 0.5);
  } else {
    rect.height = static_cast<int>(videoHeight * static_cast<double>(width) / (videoWidth + 0.1));
    rect.width = clientWidth;
    rect.y = static_cast<int>((clientHeight - rect.height) * 0.5);
  }
  return rect;
}

VideoRect VideoRectForClient(bool keepAspect, bool fullScreen, unsigned videoWidth, unsigned videoHeight,
                             int clientWidth, int clientHeight) {
  if (keepAspect && fullScreen) return FitVideoRect(videoWidth, videoHeight, clientWidth, clientHeight);
  return VideoRect{0, 0, clientWidth, clientHeight};
}

SizingRect AdjustSizingRect(const SizingRect& proposed, const SizingInput& input) {
  SizingRect rect = proposed;
  const auto toPicture = [&] {
    rect.right = rect.left + input.pictureOuter.width;
    rect.bottom = rect.top + input.pictureOuter.height;
  };
  if (!input.hasVideo) {
    toPicture();
    return rect;
  }
  // With aspect kept, playing or paused video sets the height from the width in the video's outer
  // ratio; with no media, the window returns to the picture's size.
  if (!input.keepAspect) return rect;
  if (input.state == kStatePlaying || input.state == kStatePaused) {
    if (input.videoOuter.width > 0) {
      const unsigned width = static_cast<unsigned>(rect.right - rect.left);
      rect.bottom = rect.top + static_cast<int>(width * static_cast<unsigned>(input.videoOuter.height) /
                                                static_cast<unsigned>(input.videoOuter.width));
    }
  } else if (input.state == kStateNoMedia) {
    toPicture();
  }
  return rect;
}

WheelSeek SeekForWheel(int delta) {
  // Only the low 16 bits count, read as a signed number: 120 seeks forward 10, -240 seeks back 20,
  // and 0 gives back 0.
  const int signedDelta = static_cast<std::int16_t>(delta);
  if (signedDelta > 0) return WheelSeek{true, signedDelta / 12};
  return WheelSeek{false, -signedDelta / 12};
}

}  // namespace varnplayer
