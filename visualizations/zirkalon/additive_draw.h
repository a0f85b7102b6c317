// Zirkalon's drawing primitives: additive, anti-aliased, saturating at 255. Coordinates
// are in the effect's space, where -100..100 spans the buffer on both axes.
#pragma once

#include <array>
#include <cstdint>

#include "visualizations/common/pixel_target.h"

namespace zirkalon {
struct Colour {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// 256 x 256 glow intensities: entry (b, c) for b, c = -128..127 is
// 255 - 2 * sqrt(b^2 + c^2) truncated, 0 where that is negative.
class GlowTable {
 public:
  GlowTable();
  int At(int row, int column) const { return values_[static_cast<std::size_t>(row) * 256 + column]; }

 private:
  std::array<std::uint8_t, 256 * 256> values_;
};

// Spreads the colour over the four pixels around (x, y) with 8-bit fraction weights.
void DrawAdditivePoint(const vis::PixelTarget& target, double x, double y, Colour colour);

// Steps along the longer axis from the first endpoint's pixel to the second's (that one
// excluded), splitting the colour between the two pixels straddling the other axis.
void DrawAdditiveLine(const vis::PixelTarget& target, double x1, double y1, double x2, double y2,
                      Colour colour);

// Adds the glow table, scaled to a sprite of the given size centred at (x, y).
void DrawGlowSprite(const vis::PixelTarget& target, const GlowTable& table, Colour colour, double x,
                    double y, double size);
}  // namespace zirkalon
