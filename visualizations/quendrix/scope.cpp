/*
 * Draws the oscilloscope trace. On each frame CScope glides its angle and size towards their
 * targets. It then turns each waveform sample into a point: the position across the width and the
 * averaged amplitude are rotated by the angle and scaled by the size around the centre. Each
 * segment between successive points is clipped to a rectangle one pixel inside the edges and drawn
 * with Bresenham. The drawing adds a third of the trace colour, with red and blue swapped as
 * documented. Clipping works in long long, so products of far-off coordinates do not overflow int.
 */
#include "visualizations/quendrix/scope.h"

#include <cmath>
#include <cstdlib>

#include "visualizations/common/checked_convert.h"
#include "visualizations/common/saturate.h"

namespace quendrix {
namespace {
// Outcode bits for Cohen-Sutherland: one bit per side a point lies beyond.
enum : int { kInside = 0, kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

int OutCode(long long x, long long y, const ClipRect& c) {
  int code = kInside;
  if (x < c.left) code |= kLeft;
  else if (x > c.right) code |= kRight;
  if (y < c.top) code |= kTop;
  else if (y > c.bottom) code |= kBottom;
  return code;
}

void Glide(double& value, double target) {
  // Steps of 0.02 stop once within 0.021, so the value settles instead of overshooting; going from
  // 0.8 to 1.0 takes 10 frames.
  if (std::fabs(value - target) > 0.021) value += value < target ? 0.02 : -0.02;
}

void PlotTrace(const vis::PixelTarget& t, int x, int y, int r, int g, int b) {
  std::uint8_t* p = t.Pixel(x, y);
  // Both old values are read before writing, since each feeds the other channel.
  const int oldBlue = p[0], oldRed = p[2];
  p[0] = vis::CapAt255(oldRed + b);
  p[1] = vis::CapAt255(p[1] + g);
  p[2] = vis::CapAt255(oldBlue + r);
}
}  // namespace

bool ClipSegment(int& x0, int& y0, int& x1, int& y1, const ClipRect& c) {
  if (c.left > c.right || c.top > c.bottom) return false;
  long long ax = x0, ay = y0, bx = x1, by = y1;
  int codeA = OutCode(ax, ay, c), codeB = OutCode(bx, by, c);
  while (true) {
    if ((codeA | codeB) == 0) break;
    // Both ends beyond the same side means the whole segment is outside.
    if ((codeA & codeB) != 0) return false;
    const int out = codeA ? codeA : codeB;
    long long x = 0, y = 0;
    // Example: segment (0,0) to (10,20) with bottom 10 meets the edge at x = 0 + 10*10/20 = 5.
    if (out & kBottom) {
      x = ax + (bx - ax) * (c.bottom - ay) / (by - ay);
      y = c.bottom;
    } else if (out & kTop) {
      x = ax + (bx - ax) * (c.top - ay) / (by - ay);
      y = c.top;
    } else if (out & kRight) {
      y = ay + (by - ay) * (c.right - ax) / (bx - ax);
      x = c.right;
    } else {
      y = ay + (by - ay) * (c.left - ax) / (bx - ax);
      x = c.left;
    }
    if (out == codeA) {
      ax = x, ay = y;
      codeA = OutCode(ax, ay, c);
    } else {
      bx = x, by = y;
      codeB = OutCode(bx, by, c);
    }
  }
  // Both ends are now inside the rectangle, so they fit in int.
  x0 = static_cast<int>(ax), y0 = static_cast<int>(ay), x1 = static_cast<int>(bx), y1 = static_cast<int>(by);
  return true;
}

void DrawTraceLine(const vis::PixelTarget& t, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  // Each channel is a third of the colour, so 0xFF adds 85.
  const int r = static_cast<int>(colour & 0xFF) / 3;
  const int g = static_cast<int>((colour >> 8) & 0xFF) / 3;
  const int b = static_cast<int>((colour >> 16) & 0xFF) / 3;
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // The error term of the all-octant Bresenham form, with dy kept negative.
  int error = dx + dy;
  while (true) {
    PlotTrace(t, x0, y0, r, g, b);
    if (x0 == x1 && y0 == y1) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void CScope::Draw(const vis::PixelTarget& t, const VisData& data, std::uint32_t colour) {
  Glide(angle_, targetAngle_);
  Glide(size_, targetSize_);
  if (t.Empty()) return;
  const int w = t.width, h = t.height;
  // The centre rounds up on odd sizes: width 101 gives 51.
  const int cx = (w + 1) / 2, cy = (h + 1) / 2;
  // Height 100 gives a gain of about 0.234 per unit of the averaged sample.
  const double gain = h * 0.6 / 256.0;
  // At the starting angle pi/2, m is 0 and n is the size, so x = cx + n*a and y = cy - n*v: a
  // horizontal trace.
  const double m = std::cos(angle_) * size_, n = std::sin(angle_) * size_;
  const ClipRect clip{1, 1, w - 2, h - 2};
  int lastX = 0, lastY = 0;
  for (int i = 0; i < kVisWaveformSamples; ++i) {
    const int v = static_cast<int>(gain * (data.waveform[0][i] + data.waveform[1][i]) / 2.0);
    // Example: with width 100, sample 256 lands at 256*100/512 - 50 = 0, the centre.
    const int a = static_cast<int>((static_cast<long long>(i) * w) / 512 - cx);
    const int x = cx + vis::TruncToInt(m * v + n * a, 0);
    const int y = cy + vis::TruncToInt(m * a - n * v, 0);
    if (i > 0) {
      // Kept as the trace always did it: a segment needs a new x that differs from both
      // the last x and the last y.
      if (x == lastX || x == lastY) continue;
      int x0 = lastX, y0 = lastY, x1 = x, y1 = y;
      if (ClipSegment(x0, y0, x1, y1, clip)) DrawTraceLine(t, x0, y0, x1, y1, colour);
    }
    // Skipped points never reach here, so the next segment starts from the last point kept.
    lastX = x;
    lastY = y;
  }
}
}  // namespace quendrix
