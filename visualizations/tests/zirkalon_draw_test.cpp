// Zirkalon's drawing primitives on small frames (200 x 200, so one effect unit is one pixel).
#include <gtest/gtest.h>

#include <cmath>

#include "visualizations/tests/frame_buffer.h"
#include "visualizations/zirkalon/additive_draw.h"

namespace zirkalon {
namespace {
using vis::testing::FrameBuffer;

// Effect coordinate of a pixel position on a 200-pixel axis.
double At200(double pixel) { return pixel - 100.0; }

TEST(AdditivePoint, SpreadsColourOverFourPixelsByFractionWeights) {
  FrameBuffer f(200, 200);
  // Pixel position (10 + 64/256, 20 + 128/256).
  DrawAdditivePoint(f.Target(), At200(10.25), At200(20.5), Colour{200, 100, 0});
  // weights (255-a)(255-b)=24257, a(255-b)=8128, (255-a)b=24448, ab=8192
  EXPECT_EQ(f.Red(10, 20), 200 * 24257 / 65536);
  // Each share is colour × weight / 65536, truncated. For example, 200 × 24257 / 65536 gives 74.
  EXPECT_EQ(f.Green(10, 20), 100 * 24257 / 65536);
  EXPECT_EQ(f.Red(11, 20), 200 * 8128 / 65536);
  EXPECT_EQ(f.Red(10, 21), 200 * 24448 / 65536);
  EXPECT_EQ(f.Red(11, 21), 200 * 8192 / 65536);
  EXPECT_EQ(f.Green(11, 21), 100 * 8192 / 65536);
  EXPECT_EQ(f.Blue(10, 20), 0);
  EXPECT_EQ(f.LitPixels(), 4u);
}

TEST(AdditivePoint, SaturatesAt255AndColoursAbove255CountFully) {
  FrameBuffer f(200, 200);
  DrawAdditivePoint(f.Target(), At200(30), At200(30), Colour{512, 512, 512});
  EXPECT_EQ(f.Red(30, 30), 255);  // 512 * 65025 / 65536 = 508, capped
  DrawAdditivePoint(f.Target(), At200(40), At200(40), Colour{200, 0, 0});
  // Two additions of 200 each would make 398, so the pixel saturates at 255.
  DrawAdditivePoint(f.Target(), At200(40), At200(40), Colour{200, 0, 0});
  EXPECT_EQ(f.Red(40, 40), 255);
}

TEST(AdditivePoint, DropsPointsOnOrBeyondTheLastPixelAndNegativeOnes) {
  FrameBuffer f(200, 200);
  // These give pixel positions −0.5, 199, 250, huge values and NaN. A point at pixel 199 would
  // spill into a column 200, so every one of them is dropped.
  for (double p : {-100.5, 99.0, 150.0, -1e30, 1e30, std::nan("")}) {
    DrawAdditivePoint(f.Target(), p, 0, Colour{255, 255, 255});
    DrawAdditivePoint(f.Target(), 0, p, Colour{255, 255, 255});
  }
  EXPECT_EQ(f.LitPixels(), 0u);
  EXPECT_TRUE(f.GuardsIntact());
}

TEST(AdditiveLine, HorizontalLineSplitsColourBetweenTheTwoRowsItStraddles) {
  FrameBuffer f(200, 200);
  // The fraction 0.25 becomes a weight of 16384. Row 51 gets 200 × 16384 / 65536 = 50, and row 50
  // gets the rest.
  DrawAdditiveLine(f.Target(), At200(10), At200(50.25), At200(20), At200(50.25), Colour{200, 0, 0});
  for (int x = 10; x < 20; ++x) {
    EXPECT_EQ(f.Red(x, 50), 200 * (65535 - 16384) / 65536) << x;
    EXPECT_EQ(f.Red(x, 51), 200 * 16384 / 65536) << x;
  }
  EXPECT_EQ(f.At(9, 50), 0u);
  EXPECT_EQ(f.At(20, 50), 0u) << "the second endpoint's pixel is not drawn";
  // 10 columns × 2 rows.
  EXPECT_EQ(f.LitPixels(), 20u);
}

TEST(AdditiveLine, StartsAtTheFirstEndpointWhicheverWayItRuns) {
  FrameBuffer f(200, 200);
  // The line runs right to left. Drawing starts at column 20 and stops before column 10, which
  // gives 10 pixels.
  DrawAdditiveLine(f.Target(), At200(20), At200(50), At200(10), At200(50), Colour{0, 90, 0});
  EXPECT_GT(f.Green(20, 50), 0);
  EXPECT_EQ(f.At(10, 50), 0u);
  EXPECT_EQ(f.LitPixels(), 10u);
}

TEST(AdditiveLine, MinorAxisAdvancesByDifferenceOverSteps) {
  FrameBuffer f(200, 200);
  // 10 steps in x, 5 pixels in y: half a pixel per step.
  DrawAdditiveLine(f.Target(), At200(10), At200(10), At200(20), At200(15), Colour{0, 0, 200});
  for (int i = 0; i < 10; ++i) {
    const int x = 10 + i, y = 10 + i / 2;
    if (i % 2 == 0) {
      // On even steps y is whole, so all the weight (65535) goes to one row. On odd steps y sits
      // halfway, so the colour splits 32767 / 32768.
      EXPECT_EQ(f.Blue(x, y), 200 * 65535 / 65536) << i;
      EXPECT_EQ(f.Blue(x, y + 1), 0) << i;
    } else {
      EXPECT_EQ(f.Blue(x, y), 200 * 32767 / 65536) << i;
      EXPECT_EQ(f.Blue(x, y + 1), 200 * 32768 / 65536) << i;
    }
  }
}

TEST(AdditiveLine, SteepLineStepsAlongRows) {
  FrameBuffer f(200, 200);
  // x = 30.5 divides each row evenly between columns 30 and 31. 30 rows × 2 gives 60 pixels.
  DrawAdditiveLine(f.Target(), At200(30.5), At200(10), At200(30.5), At200(40), Colour{100, 100, 100});
  for (int y = 10; y < 40; ++y) {
    EXPECT_EQ(f.Red(30, y), 100 * 32767 / 65536) << y;
    EXPECT_EQ(f.Red(31, y), 100 * 32768 / 65536) << y;
  }
  EXPECT_EQ(f.LitPixels(), 60u);
}

TEST(AdditiveLine, LinesThroughTheEdgeDrawOnlyTheirInsidePart) {
  FrameBuffer f(200, 200);
  // The line runs from −300 to 300 along pixel row 100 and is clipped to the frame's columns 0 to
  // 198.
  DrawAdditiveLine(f.Target(), -300, At200(100), 300, At200(100), Colour{255, 0, 0});
  for (int x = 0; x < 199; ++x) EXPECT_EQ(f.Red(x, 100), 255 * 65535 / 65536) << x;
  EXPECT_EQ(f.Red(199, 100), 0) << "a checked step stays where a direct line may draw: not the last column";
  // Endpoints at ±1e12 must be clipped before any step count is taken from them.
  DrawAdditiveLine(f.Target(), At200(5), -1e12, At200(5), 1e12, Colour{0, 255, 0});
  for (int y = 0; y < 199; ++y) EXPECT_GT(f.Green(5, y), 0) << y;
  EXPECT_TRUE(f.GuardsIntact());
}

TEST(AdditiveLine, LinesWhollyOnOneOutsideSideAreDropped) {
  FrameBuffer f(200, 200);
  const Colour white{255, 255, 255};
  // Each of these lines lies wholly beyond one edge of the frame, and the NaN endpoint must not
  // draw either.
  DrawAdditiveLine(f.Target(), -150, -50, -120, 50, white);   // left
  DrawAdditiveLine(f.Target(), -50, -150, 50, -120, white);   // above
  DrawAdditiveLine(f.Target(), 120, -50, 150, 50, white);     // right
  DrawAdditiveLine(f.Target(), -50, 120, 50, 150, white);     // below
  DrawAdditiveLine(f.Target(), std::nan(""), 0, 0, 0, white);
  EXPECT_EQ(f.LitPixels(), 0u);
  EXPECT_TRUE(f.GuardsIntact());
}

TEST(GlowTable, FallsOffTwoPerUnitOfDistanceFromTheCentre) {
  const GlowTable table;
  // The table is bright at its centre of 128 and drops 2 per unit of distance. At 50 units that
  // gives 255 − 100 = 155.
  EXPECT_EQ(table.At(128, 128), 255);
  EXPECT_EQ(table.At(128, 178), 155);              // 50 to the right
  EXPECT_EQ(table.At(128 + 3, 128 + 4), 245);      // distance 5
  EXPECT_EQ(table.At(114, 114), 215);              // 255 - 2 * sqrt(392) = 215.4
  EXPECT_EQ(table.At(0, 0), 0);                    // negative values become 0
  EXPECT_EQ(table.At(255, 255), 0);
}

TEST(GlowSprite, IsClippedAtTheCornerAndSampledFromItsOwnOrigin) {
  FrameBuffer f(200, 200);
  const GlowTable table;
  // size 20 at the top-left corner: w = h = 20, left = top = 1 + (int)(-10) = -9.
  DrawGlowSprite(f.Target(), table, Colour{256, 0, 0}, -100, -100, 20);
  // pixel 0 is 9 columns into the sprite: (9 * (0xFF0000 / 20)) >> 16 = 114.
  EXPECT_EQ(f.Red(0, 0), table.At(114, 114));
  // A colour of 256 times a table value, divided by 256, reproduces the table value.
  EXPECT_EQ(f.Red(1, 1), 256 * table.At(127, 127) / 256);
  // the sprite ends at column 11 (its last column samples the table's zero edge)
  EXPECT_EQ(f.Red(10, 1), 256 * table.At(127, (19 * (0xFF0000 / 20)) >> 16) / 256);
  EXPECT_GT(f.Red(10, 1), 0);
  // Column 12 and row 12 lie past the sprite's last column and row, so they stay black.
  EXPECT_EQ(f.At(12, 1), 0u);
  EXPECT_EQ(f.At(1, 12), 0u);
  EXPECT_TRUE(f.GuardsIntact());
}

TEST(GlowSprite, SaturatesAndSkipsEmptyOrOffscreenSprites) {
  FrameBuffer f(200, 200);
  const GlowTable table;
  DrawGlowSprite(f.Target(), table, Colour{600, 600, 600}, 0, 0, 40);
  // 600 × 255 / 256 is far above 255 in every channel, so the centre saturates to white.
  EXPECT_EQ(f.At(100, 100), 0xFFFFFFu);
  FrameBuffer g(200, 200);
  // Size 0.9 truncates to a width of 0. Sprites far off the right or above the frame are skipped
  // as well.
  DrawGlowSprite(g.Target(), table, Colour{255, 255, 255}, 0, 0, 0.9);   // w = 0
  DrawGlowSprite(g.Target(), table, Colour{255, 255, 255}, 400, 0, 20);  // off the right
  DrawGlowSprite(g.Target(), table, Colour{255, 255, 255}, 0, -400, 20); // above
  EXPECT_EQ(g.LitPixels(), 0u);
}

TEST(GlowSprite, HugeSpritesAreClippedWithoutOverflow) {
  FrameBuffer f(64, 48);
  const GlowTable table;
  // A sprite of size 1e5 is clipped to the 64 × 48 frame, which then shows only its bright middle.
  DrawGlowSprite(f.Target(), table, Colour{255, 255, 255}, 0, 0, 1e5);
  EXPECT_GE(f.Red(32, 24), 250) << "the frame shows the sprite's bright middle";
  // A size of 1e300 must not push the corner arithmetic outside the frame.
  DrawGlowSprite(f.Target(), table, Colour{255, 255, 255}, 0, 0, 1e300);
  EXPECT_TRUE(f.GuardsIntact());
}
}  // namespace
}  // namespace zirkalon
