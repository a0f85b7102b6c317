// The oscilloscope trace: the waveform drawn as a turned, scaled line through the centre.
#pragma once

#include <cstdint>

#include "visualizations/common/pixel_target.h"
#include "visualizations/common/vis_interface.h"

namespace quendrix {
struct ClipRect {
  int left, top, right, bottom;  // inclusive
};

// Cohen-Sutherland on integers; false when nothing of the segment is inside.
bool ClipSegment(int& x0, int& y0, int& x1, int& y1, const ClipRect& clip);

// Bresenham from (x0, y0) to (x1, y1), both ends included. Each pixel's new blue is its
// old red plus b/3, its green grows by g/3, its new red is its old blue plus r/3 (capped).
void DrawTraceLine(const vis::PixelTarget& target, int x0, int y0, int x1, int y1, std::uint32_t colour);

class CScope {
 public:
  // Glides the angle and size towards their targets and draws the waveform.
  void Draw(const vis::PixelTarget& target, const VisData& data, std::uint32_t colour);

  void SetTargets(double angle, double size) {
    targetAngle_ = angle;
    targetSize_ = size;
  }
  double Angle() const { return angle_; }
  double Size() const { return size_; }

 private:
  double angle_ = 1.5707963267948966;
  double size_ = 0.8;
  double targetAngle_ = 1.5707963267948966;
  double targetSize_ = 0.8;
};
}  // namespace quendrix
