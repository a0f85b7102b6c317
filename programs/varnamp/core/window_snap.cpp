/*
 * Computes where a dragged window's top-left corner lands after snapping. SnapWindowPosition
 * shifts the old rectangle by the mouse offset. It then runs SnapTop over the targets and,
 * separately, SnapLeft. Each pass keeps the first target that answers, so the span's order sets
 * the priority. Both passes measure the shifted, unsnapped rectangle. Snapping to another window's
 * aligned edges needs the old rectangle to have touched that window exactly.
 */
#include "programs/varnamp/core/window_snap.h"

#include <algorithm>
#include <optional>

namespace varnamp {
namespace {

// Inclusive at both ends: with edge 100 and distance 10, every value from 90 through 110 counts as
// near.
bool Near(int value, int edge, int distance) { return value >= edge - distance && value <= edge + distance; }

struct Moving {
  RECT old;     // before the move
  RECT moved;   // after the mouse offset
  int width;
  int height;
  int d;
};

std::optional<int> SnapTop(const Moving& w, const SnapTarget& target) {
  const RECT& t = target.rect;
  if (target.isWorkArea) {
    // From just above the screen's top (also above a panel at the top) down to the area's top.
    if (w.moved.top >= std::min(-w.d, t.top - w.d) && w.moved.top <= t.top + w.d) return t.top;
    if (Near(w.moved.bottom, t.bottom, w.d)) return t.bottom - w.height;
    return std::nullopt;
  }
  const bool overlapX = w.moved.right >= t.left && t.right >= w.moved.left;
  // Aligned edges only count when the window already sat flush against the target's side before
  // this move; a window merely passing by snaps only above or below.
  const bool besideX = w.old.left == t.right || w.old.right == t.left;
  if (Near(w.moved.bottom, t.top, w.d) && overlapX) return t.top - w.height;     // above it
  if (Near(w.moved.bottom, t.bottom, w.d) && besideX) return t.bottom - w.height; // bottoms aligned
  if (Near(w.moved.top, t.bottom, w.d) && overlapX) return t.bottom;             // below it
  if (Near(w.moved.top, t.top, w.d) && besideX) return t.top;                    // tops aligned
  return std::nullopt;
}

std::optional<int> SnapLeft(const Moving& w, const SnapTarget& target) {
  const RECT& t = target.rect;
  if (target.isWorkArea) {
    if (Near(w.moved.left, t.left, w.d)) return t.left;
    if (Near(w.moved.right, t.right, w.d)) return t.right - w.width;
    return std::nullopt;
  }
  const bool overlapY = w.moved.bottom >= t.top && t.bottom >= w.moved.top;
  const bool stackedY = w.old.bottom == t.top || w.old.top == t.bottom;
  if (Near(w.moved.left, t.right, w.d) && overlapY) return t.right;            // to its right
  if (Near(w.moved.left, t.left, w.d) && stackedY) return t.left;              // lefts aligned
  if (Near(w.moved.right, t.left, w.d) && overlapY) return t.left - w.width;   // to its left
  if (Near(w.moved.right, t.right, w.d) && stackedY) return t.right - w.width; // rights aligned
  return std::nullopt;
}

}  // namespace

POINT SnapWindowPosition(const SnapRequest& request, std::span<const SnapTarget> targets) {
  const RECT& old = request.oldRect;
  Moving w{old,
           {old.left + request.offsetX, old.top + request.offsetY, old.right + request.offsetX,
            old.bottom + request.offsetY},
           old.right - old.left,
           old.bottom - old.top,
           request.distance};
  // Without snapping, or when no target answers a pass, that coordinate stays the plain shifted
  // position.
  POINT corner{w.moved.left, w.moved.top};
  if (!request.snapOn) return corner;
  for (const SnapTarget& target : targets) {
    if (const std::optional<int> top = SnapTop(w, target)) {
      corner.y = *top;
      break;
    }
  }
  // The horizontal pass tests overlap against the shifted rectangle, not against the y the
  // vertical pass may just have chosen.
  for (const SnapTarget& target : targets) {
    if (const std::optional<int> left = SnapLeft(w, target)) {
      corner.x = *left;
      break;
    }
  }
  return corner;
}

}  // namespace varnamp
