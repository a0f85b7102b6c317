// Window snapping while a skinned window is dragged: to the desktop's work area and to other
// windows (stacked above or below, side by side, edges aligned) within a distance. Pure
// arithmetic, shared by the main window and its panels.
#pragma once

#include <span>

#include "platform/base/win_types.h"

namespace varnamp {

struct SnapTarget {
  RECT rect{};
  bool isWorkArea = false;  // the desktop: snap inside its edges
};

struct SnapRequest {
  RECT oldRect{};           // the window's rectangle before the move
  int offsetX = 0;          // how far the mouse moved it
  int offsetY = 0;
  bool snapOn = true;
  int distance = 10;
};

// The window's new top-left corner. The vertical pass runs first, then the horizontal one;
// each stops at the first target it snaps to.
POINT SnapWindowPosition(const SnapRequest& request, std::span<const SnapTarget> targets);

}  // namespace varnamp
