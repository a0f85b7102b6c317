/*
 * Arithmetic for the video window: fitting the picture into the client, constraining a dragged
 * window's rectangle, shrinking and moving a window into the work area, and turning a wheel delta
 * into a seek. No function keeps state; each reads only its arguments.
 */
#include "programs/varnplayer/core/video_geometry.h"

#include <algorithm>
#include <cstdint>

#include "engine/interface/player_types.h"

namespace varnplayer {

VideoRect FitVideoRect(unsigned videoWidth, unsigned videoHeight, int clientWidth, int clientHeight) {
  const unsigned width = static_cast<unsigned>(clientWidth);
  const unsigned height = static_cast<unsigned>(clientHeight);
  VideoRect rect;
  // Cross-multiplying in 64 bits compares the aspect ratios without overflow, and a relatively
  // taller video fills the height. E.g. 640x480 in 1920x1080: 921600 > 691200, so width =
  // 640*1080/480.1 = 1439 and x = (1920-1439)*0.5 = 240.
  if (static_cast<std::uint64_t>(videoHeight) * width > static_cast<std::uint64_t>(videoWidth) * height) {
    // The +0.1 keeps the divisor above zero and rounds the result slightly down.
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
  // Without keep-aspect any drag stands. With it, the height follows the width: a 640-wide drag
  // and a 660x500 video window give bottom = top + 640*500/660 = top + 484.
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

WindowPlacement FitWindowToWorkArea(int left, int top, int clientWidth, int clientHeight, SizeXY frame,
                                    const SizingRect& workArea) {
  WindowPlacement placed{left, top, clientWidth, clientHeight};
  // A non-positive client size is returned unchanged, which also keeps the later divisions off
  // zero.
  if (clientWidth <= 0 || clientHeight <= 0) return placed;
  const int roomWidth = std::max(1, workArea.right - workArea.left - frame.width);
  const int roomHeight = std::max(1, workArea.bottom - workArea.top - frame.height);
  if (clientWidth > roomWidth || clientHeight > roomHeight) {
    // The tighter axis decides: 1600x900 in a 1200x700 room gives 1120000 >= 1080000, so the
    // client becomes 1200 wide and 900*1200/1600 = 675 high.
    if (std::int64_t{clientWidth} * roomHeight >= std::int64_t{clientHeight} * roomWidth) {
      placed.clientWidth = roomWidth;
      placed.clientHeight = static_cast<int>(std::max<std::int64_t>(1, std::int64_t{clientHeight} * roomWidth / clientWidth));
    } else {
      placed.clientHeight = roomHeight;
      placed.clientWidth = static_cast<int>(std::max<std::int64_t>(1, std::int64_t{clientWidth} * roomHeight / clientHeight));
    }
  }
  const auto inside = [](int start, int length, int low, int high) {
    // A window longer than the area is pinned to its low edge, so its top-left stays visible.
    if (start + length > high) start = high - length;
    return std::max(start, low);
  };
  placed.left = inside(left, placed.clientWidth + frame.width, workArea.left, workArea.right);
  placed.top = inside(top, placed.clientHeight + frame.height, workArea.top, workArea.bottom);
  return placed;
}

WheelSeek SeekForWheel(int delta) {
  // Only the low 16 bits count, read as signed. One notch of 120 gives 10 s back, -120 seeks
  // forward 10 s, and 0 seeks forward by 0.
  const int signedDelta = static_cast<std::int16_t>(delta);
  if (signedDelta > 0) return WheelSeek{true, signedDelta / 12};
  return WheelSeek{false, -signedDelta / 12};
}

}  // namespace varnplayer
