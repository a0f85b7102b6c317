// Arithmetic of the skin percentage bar: values, modes, track, fill and thumb places.
#pragma once

#include "platform/base/win_types.h"

namespace toolkit {

// Offset modes: 0 values 0..100, 1 values -50..50, 2 values -100..0.
int StoredFromPos(int mode, int value);  // clamped to 0..100
int PosFromStored(int mode, int stored);

struct BarGeometry {
  bool horizontal = true;
  int width = 0;
  int height = 0;
  bool hasThumb = false;
  int thumbWidth = 0;
  int thumbHeight = 0;
};

// Client length less the thumb; may be 0 or negative for a degenerate bar.
int TrackLength(const BarGeometry& g);
// The value (0..100) a press or drag at the point gives; 0 when the track is not positive.
int ValueFromPoint(const BarGeometry& g, POINT point);
// Horizontal: width of the full-bar part from the left. Vertical: height of the empty-bar
// part from the top.
int PaintSplit(const BarGeometry& g, int stored);
// Top-left corner of the thumb for a stored value.
POINT ThumbOrigin(const BarGeometry& g, int stored);

}  // namespace toolkit
