/*
 * Converts between the bar's mode values and stored 0..100 values, and maps stored values to pixel
 * places along the track, which is the client length less the thumb.
 */
#include "toolkit/ui/skin_bar_math.h"

#include <algorithm>

namespace toolkit {

int StoredFromPos(int mode, int value) {
  // Example: mode 2 stores -30 as 70; any mode other than 1 or 2 uses no offset.
  const int offset = mode == 1 ? 50 : mode == 2 ? 100 : 0;
  return std::clamp(value + offset, 0, 100);
}

int PosFromStored(int mode, int stored) {
  switch (mode) {
    case 1: return std::clamp(stored - 50, -50, 50);
    case 2: return std::clamp(stored - 100, -100, 0);
    default: return std::clamp(stored, 0, 100);
  }
}

int TrackLength(const BarGeometry& g) {
  if (g.horizontal) return g.width - (g.hasThumb ? g.thumbWidth : 0);
  return g.height - (g.hasThumb ? g.thumbHeight : 0);
}

int ValueFromPoint(const BarGeometry& g, POINT point) {
  const int track = TrackLength(g);
  if (track <= 0) return 0;
  // Vertical bars count from the bottom: height 110 with no thumb and y 55 give 55*100/110 = 50.
  // long long keeps the product from overflowing.
  const long long along = g.horizontal ? point.x : static_cast<long long>(g.height) - point.y;
  return static_cast<int>(std::clamp<long long>(along * 100 / track, 0, 100));
}

int PaintSplit(const BarGeometry& g, int stored) {
  const int track = TrackLength(g);
  if (g.horizontal) return stored * track / 100;
  // Example: height 100, no thumb, stored 30 leaves the top 70 pixels empty.
  return g.height - track * stored / 100;
}

POINT ThumbOrigin(const BarGeometry& g, int stored) {
  if (g.horizontal) {
    const int room = g.width - g.thumbWidth;
    const int x = std::min(room * stored / 100, room);
    return POINT{x, (g.height - g.thumbHeight) / 2};
  }
  const int t = g.height - g.thumbHeight;
  // Stored 0 puts the thumb at the bottom and 100 at the top: t 80 and stored 25 give y 80 - 20 =
  // 60.
  const int y = std::clamp(t - t * stored / 100, 0, std::max(t, 0));
  return POINT{(g.width - g.thumbWidth) / 2, y};
}

}  // namespace toolkit
