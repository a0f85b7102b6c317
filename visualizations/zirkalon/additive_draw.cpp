#include "visualizations/zirkalon/additive_draw.h"

#include <algorithm>
#include <cmath>

#include "visualizations/common/checked_convert.h"
#include "visualizations/common/saturate.h"

namespace zirkalon {
namespace {
using vis::AddSaturated;
using vis::PixelTarget;

// Each channel is scaled by weight >> shift before the saturating add; bytes 0, 1 and 2 take blue,
// green and red. With a point's full weight 255 * 255 = 65025 and shift 16, red 200 adds 13005000
// >> 16 = 198.
void AddScaled(std::uint8_t* pixel, Colour c, std::int64_t weight, int shift) {
  AddSaturated(pixel[0], static_cast<int>((c.blue * weight) >> shift));
  AddSaturated(pixel[1], static_cast<int>((c.green * weight) >> shift));
  AddSaturated(pixel[2], static_cast<int>((c.red * weight) >> shift));
}

// 16.16 position of an effect coordinate on an axis of the given pixel length.
// Clamped far beyond any buffer so that the stepping arithmetic cannot overflow.
std::int64_t ToFixed16(double u, int size) {
  // Example: u = 0 on a 160-pixel axis gives 100 * 160 * 327.68 = 5242880, which is pixel 80 with
  // a zero fraction.
  constexpr std::int64_t kFar = std::int64_t{1} << 46;
  return std::clamp<std::int64_t>(vis::TruncToInt64((u + 100.0) * size * 327.68), -kFar, kFar);
}

// Holds the line's geometry turned so that stepping always runs along the major axis one whole
// pixel at a time. The minor position stays in 16.16 to keep its sub-pixel fraction.
struct LineAxes {
  std::int64_t majorStart;  // pixel
  std::int64_t majorEnd;    // pixel
  std::int64_t minorStart;  // 16.16
  std::int64_t minorEnd;    // 16.16
  int majorSize;
  int minorSize;
  bool majorIsX;
};

// A step's pixel pair is drawn only when both pixels fit the region a directly drawn line
// may use (0 <= major < size - 1, the same for the minor pair), so a 1 x 1 buffer stays empty.
void PlotStep(const PixelTarget& t, const LineAxes& a, std::int64_t major, std::int64_t minorFixed,
              Colour colour, bool checkBounds) {
  const std::int64_t minor = minorFixed >> 16;
  if (checkBounds && (major < 0 || major >= a.majorSize - 1 || minor < 0 || minor >= a.minorSize - 1)) return;
  // The two pixels straddling the minor position share 65535 between them. A fraction of 0x4000
  // gives weights 49151 and 16384.
  const std::int64_t fraction = minorFixed & 0xFFFF;
  for (int k = 0; k < 2; ++k) {
    const std::int64_t m = minor + k;
    const int x = static_cast<int>(a.majorIsX ? major : m);
    const int y = static_cast<int>(a.majorIsX ? m : major);
    AddScaled(t.Pixel(x, y), colour, k == 0 ? 65535 - fraction : fraction, 16);
  }
}
}  // namespace

// Index (b + 128) * 256 + (c + 128) puts b = c = 0 at the centre entry, 255. For example, b = 3, c
// = 4 gives 255 - 10 = 245, and entries beyond radius 127.5 are 0.
GlowTable::GlowTable() {
  for (int b = -128; b < 128; ++b) {
    for (int c = -128; c < 128; ++c) {
      const int v = static_cast<int>(255.0 - 2.0 * std::sqrt(static_cast<double>(b * b + c * c)));
      values_[static_cast<std::size_t>(b + 128) * 256 + (c + 128)] = static_cast<std::uint8_t>(std::max(v, 0));
    }
  }
}

void DrawAdditivePoint(const PixelTarget& t, double x, double y, Colour colour) {
  if (t.Empty()) return;
  // Because 1.28 is 256 / 200, fx carries the pixel in its upper bits and an 8-bit fraction below.
  // For example, x = 0 on a 160-pixel width gives 20480, which is pixel 80.
  const std::int64_t fx = vis::TruncToInt64((x + 100.0) * t.width * 1.28, -1);
  const std::int64_t fy = vis::TruncToInt64((y + 100.0) * t.height * 1.28, -1);
  // Keeping fx below (width - 1) * 256 keeps px + 1 on the buffer for the right and lower
  // neighbours.
  if (fx < 0 || fy < 0 || fx >= std::int64_t{t.width - 1} * 256 || fy >= std::int64_t{t.height - 1} * 256) return;
  const int px = static_cast<int>(fx >> 8);
  const int py = static_cast<int>(fy >> 8);
  const std::int64_t a = fx & 0xFF;
  const std::int64_t b = fy & 0xFF;
  // The four weights add up to 255 * 255 = 65025, so a point adds just under its colour in total.
  AddScaled(t.Pixel(px, py), colour, (255 - a) * (255 - b), 16);
  AddScaled(t.Pixel(px + 1, py), colour, a * (255 - b), 16);
  AddScaled(t.Pixel(px, py + 1), colour, (255 - a) * b, 16);
  AddScaled(t.Pixel(px + 1, py + 1), colour, a * b, 16);
}

void DrawAdditiveLine(const PixelTarget& t, double x1, double y1, double x2, double y2, Colour colour) {
  if (t.Empty()) return;
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
  const std::int64_t fx1 = ToFixed16(x1, t.width), fy1 = ToFixed16(y1, t.height);
  const std::int64_t fx2 = ToFixed16(x2, t.width), fy2 = ToFixed16(y2, t.height);
  const std::int64_t px1 = fx1 >> 16, py1 = fy1 >> 16, px2 = fx2 >> 16, py2 = fy2 >> 16;

  auto inside = [&](std::int64_t px, std::int64_t py) {
    return px >= 0 && px < t.width - 1 && py >= 0 && py < t.height - 1;
  };
  // When both endpoint pixels lie in the plotting region, every step lies between them on both
  // axes, so the per-step bounds test can be skipped.
  const bool direct = inside(px1, py1) && inside(px2, py2);
  if (!direct) {
    // Otherwise, a line whose endpoints are both off the same side cannot cross the buffer and is
    // dropped.
    if ((px1 < 0 && px2 < 0) || (py1 < 0 && py2 < 0)) return;
    if ((px1 >= t.width && px2 >= t.width) || (py1 >= t.height && py2 >= t.height)) return;
  }

  const std::int64_t spanX = px2 > px1 ? px2 - px1 : px1 - px2;
  const std::int64_t spanY = py2 > py1 ? py2 - py1 : py1 - py2;
  // Ties go to x. Because the major span is at least the minor span, the minor position moves at
  // most one pixel per step.
  const bool majorIsX = spanX >= spanY;
  const LineAxes a = majorIsX ? LineAxes{px1, px2, fy1, fy2, t.width, t.height, true}
                              : LineAxes{py1, py2, fx1, fx2, t.height, t.width, false};
  const std::int64_t steps = majorIsX ? spanX : spanY;
  // When both endpoints share a major pixel there is no step to draw, since the second endpoint's
  // pixel is excluded.
  if (steps == 0) return;
  const std::int64_t direction = a.majorEnd > a.majorStart ? 1 : -1;
  // Example: from pixel 10 at minor 20.0 to pixel 14 at minor 22.0 gives steps 4 and minorStep
  // 0x8000, so pixels 10 to 13 get minor 20, 20.5, 21 and 21.5.
  const std::int64_t minorStep = (a.minorEnd - a.minorStart) / steps;

  // Only the steps whose major pixel lies on the buffer can touch it.
  std::int64_t first = 0, last = steps - 1;
  if (!direct) {
    // toZero and toEnd count the steps from the start to major pixel 0 and to size - 1 in the
    // direction of travel. A start at -5 going forward on 160 pixels gives 5 and 164, so only
    // steps 5 to 164 remain, and PlotStep trims the rest.
    const std::int64_t toZero = direction > 0 ? -a.majorStart : a.majorStart;
    const std::int64_t toEnd = direction > 0 ? (a.majorSize - 1) - a.majorStart : a.majorStart - (a.majorSize - 1);
    first = std::max<std::int64_t>(first, std::min(toZero, toEnd));
    last = std::min<std::int64_t>(last, std::max(toZero, toEnd));
  }
  for (std::int64_t i = first; i <= last; ++i)
    PlotStep(t, a, a.majorStart + i * direction, a.minorStart + i * minorStep, colour, !direct);
}

// w and h are the sprite's size in pixels (size / 200 of the buffer), and left and top are its
// corner. stepX and stepY advance 255 table columns (0xFF0000 is 255 in 16.16) across w and h
// pixels, so the table's centre lands mid-sprite.
void DrawGlowSprite(const PixelTarget& t, const GlowTable& table, Colour colour, double x, double y,
                    double size) {
  if (t.Empty()) return;
  const std::int64_t w = vis::TruncToInt64(t.width * size * 0.005, 0);
  const std::int64_t h = vis::TruncToInt64(size * t.height * 0.005, 0);
  if (w <= 0 || h <= 0) return;
  const std::int64_t left = 1 + vis::TruncToInt64(t.width * (x - size / 2 + 100.0) * 0.005, -(1LL << 40));
  const std::int64_t top = 1 + vis::TruncToInt64(t.height * (y - size / 2 + 100.0) * 0.005, -(1LL << 40));
  // For w = 10, stepX is 25.5 in 16.16, so column 5 reads table column 127.
  const std::int64_t stepX = 0xFF0000 / w;
  const std::int64_t stepY = 0xFF0000 / h;
  // The sprite covers w + 1 columns and h + 1 rows; keep the part on the buffer.
  const std::int64_t col0 = std::max<std::int64_t>(left, 0), col1 = std::min<std::int64_t>(left + w, t.width - 1);
  const std::int64_t row0 = std::max<std::int64_t>(top, 0), row1 = std::min<std::int64_t>(top + h, t.height - 1);
  // The sprite lies wholly off the buffer.
  if (col0 > col1 || row0 > row1) return;
  for (std::int64_t row = row0; row <= row1; ++row) {
    const int tableRow = static_cast<int>(((row - top) * stepY) >> 16);
    // The pointer starts at the first visible column and moves four bytes per column. u keeps the
    // table column matched to that pixel.
    std::uint8_t* pixel = t.Pixel(static_cast<int>(col0), static_cast<int>(row));
    std::int64_t u = (col0 - left) * stepX;
    for (std::int64_t col = col0; col <= col1; ++col, pixel += 4, u += stepX)
      AddScaled(pixel, colour, table.At(tableRow, static_cast<int>(u >> 16)), 8);
  }
}
}  // namespace zirkalon
