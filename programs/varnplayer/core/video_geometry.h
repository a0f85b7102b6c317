// Arithmetic of the video window: the picture's rectangle, the sizing rule that keeps the
// window's proportions, and wheel seeking.
#pragma once

#include "platform/base/win_types.h"

namespace varnplayer {

struct VideoRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const VideoRect&) const = default;
};

// The native w x h picture fitted into a client area, centred on the free axis.
VideoRect FitVideoRect(unsigned videoWidth, unsigned videoHeight, int clientWidth, int clientHeight);
// Fitted when keep-aspect and full screen are both on; otherwise the whole client area.
VideoRect VideoRectForClient(bool keepAspect, bool fullScreen, unsigned videoWidth, unsigned videoHeight,
                             int clientWidth, int clientHeight);

struct SizeXY {
  int width = 0;
  int height = 0;
};

struct SizingInput {
  bool hasVideo = false;
  bool keepAspect = true;
  int state = 1;         // engine state (PlayerState)
  SizeXY pictureOuter;   // outer size of a window whose client area is the default picture
  SizeXY videoOuter;     // outer size of a window whose client area is the native video
};

struct SizingRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const SizingRect&) const = default;
};

// The rectangle a window being dragged to `proposed` gets.
SizingRect AdjustSizingRect(const SizingRect& proposed, const SizingInput& input);

struct WindowPlacement {
  int left = 0;
  int top = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  bool operator==(const WindowPlacement&) const = default;
};

// A window at (left, top) that is to show a client of clientWidth x clientHeight, with `frame`
// around the client (menu bar, the desktop's frame): the client shrinks, proportions kept,
// until the window fits the work area, and the window moves just as far as it must to lie
// inside it.
WindowPlacement FitWindowToWorkArea(int left, int top, int clientWidth, int clientHeight, SizeXY frame,
                                    const SizingRect& workArea);

struct WheelSeek {
  bool backward = false;
  int seconds = 0;
  bool operator==(const WheelSeek&) const = default;
};
// One notch (120) is 10 s: up seeks back, down (and zero) seeks on.
WheelSeek SeekForWheel(int delta);

}  // namespace varnplayer
