// Warp maps, the feedback blur, surfaces and the trace of the Quendrix effect.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "visualizations/quendrix/feedback.h"
#include "visualizations/quendrix/scope.h"
#include "visualizations/quendrix/surface.h"
#include "visualizations/quendrix/warp_map.h"
#include "visualizations/tests/audio_blocks.h"
#include "visualizations/tests/frame_buffer.h"

namespace quendrix {
namespace {
using vis::testing::FrameBuffer;

// Builds a warp map of the given type and size from the caller's generator and returns it by
// value. EXPECT_TRUE, not ASSERT, is used because the helper returns a value: a failed Build is
// recorded and the test goes on.
CWarpMap MapOf(WarpType type, int w, int h, CNebulaRandom& random) {
  CWarpMap map;
  map.SetType(type);
  EXPECT_TRUE(map.Build(w, h, random));
  return map;
}

TEST(WarpMap, RiseMovesThePictureUpSixRows) {
  CNebulaRandom random(3);
  const CWarpMap map = MapOf(WarpType::Rise, 120, 90, random);
  // This is the same number the renderer uses as the blur fade for this warp; the renderer test
  // checks Fade() against FadeForWarp(Warp()).
  EXPECT_EQ(FadeForWarp(WarpType::Rise), 10);
  // At the swirl and zoom centre only the shift is left: the source is 6 rows below.
  const CWarpMap::Source centre = map.At(60, 45);
  EXPECT_EQ(centre.column, 60);
  // The source row is 45 + 6 = 51, and the column is unchanged.
  EXPECT_EQ(centre.row, 51);
  // The bottom rows have nothing below them to take.
  for (int x = 40; x < 80; ++x) EXPECT_EQ(map.At(x, 88).row, -1) << x;
  // Near the middle the swirl and the zoom are small: every source lies about 6 rows
  // lower, so trails rise.
  for (int y = 35; y < 56; y += 3)
    for (int x = 50; x < 71; x += 3) {
      const CWarpMap::Source s = map.At(x, y);
      // The window of y + 5 to y + 7 leaves one row of room either way for the small swirl and
      // zoom terms near the centre.
      EXPECT_GE(s.row, y + 5) << x << "," << y;
      EXPECT_LE(s.row, y + 7) << x << "," << y;
    }
  // Far below the middle the 2 % zoom pulls the source back up a little, never past it.
  for (int x = 50; x < 71; x += 5) EXPECT_GT(map.At(x, 80).row, 80);
}

TEST(WarpMap, ShrinkTakesFromFartherOutAndLeavesABlackBandExpandTakesFromNearer) {
  for (WarpType type : {WarpType::Shrink, WarpType::Expand, WarpType::SpinExpand}) {
    // Both generators share seed 11, so replay gives the two values that Build drew for the
    // centre.
    CNebulaRandom random(11);
    const CWarpMap map = MapOf(type, 200, 150, random);
    CNebulaRandom replay(11);
    // Each draw is scaled into 0.25 to 0.75 of its axis, so the centre lies in the middle half of
    // the frame.
    const float a = 0.25f + replay.Next() / 32767.0f * 0.5f, b = 0.25f + replay.Next() / 32767.0f * 0.5f;
    const double cx = 200 * a, cy = 150 * b;
    int farther = 0, nearer = 0, black = 0;
    // Every fifth pixel is sampled, which gives 40 × 30 = 1200 points. That is far above the
    // 100-point bounds below.
    for (int y = 0; y < 150; y += 5)
      for (int x = 0; x < 200; x += 5) {
        const CWarpMap::Source s = map.At(x, y);
        // A negative column means the pixel has no source. It is counted as black and not compared
        // by distance.
        if (s.column < 0) {
          ++black;
          continue;
        }
        const double d = std::hypot(x - cx, y - cy), ds = std::hypot(s.column - cx, s.row - cy);
        // Points within 20 pixels of the centre are skipped, because there the rounding of the
        // source can outweigh the radial move.
        if (d < 20) continue;
        (ds > d ? farther : nearer)++;
      }
    if (type == WarpType::Shrink) {
      EXPECT_EQ(nearer, 0);
      EXPECT_GT(farther, 100);
      // With Shrink, sources lie farther out than their pixels, so pixels near the edge map
      // outside the frame and get no source.
      EXPECT_GT(black, 10) << "the outer band's sources lie outside the frame";
    } else {
      EXPECT_EQ(farther, 0) << static_cast<int>(type);
      EXPECT_GT(nearer, 100) << static_cast<int>(type);
    }
  }
  EXPECT_EQ(FadeForWarp(WarpType::Expand), 20);
  EXPECT_EQ(FadeForWarp(WarpType::Shrink), 1);
  EXPECT_EQ(FadeForWarp(WarpType::SpinExpand), 10);
}

TEST(WarpMap, IsRebuiltWithANewCentreOnlyWhenTheSizeChanges) {
  CNebulaRandom random(5);
  CWarpMap map;
  map.SetType(WarpType::Expand);
  ASSERT_TRUE(map.Build(64, 48, random));
  // Index tracks how many values the generator has handed out. It is the probe for whether Build
  // drew a new centre.
  const int indexAfterFirst = random.Index();
  const CWarpMap::Source before = map.At(5, 5);
  ASSERT_TRUE(map.Build(64, 48, random));
  // A Build at the unchanged 64 × 48 size draws nothing, so the map is left as it was.
  EXPECT_EQ(random.Index(), indexAfterFirst) << "same size: nothing drawn, nothing rebuilt";
  ASSERT_TRUE(map.Build(80, 60, random));
  // Two draws for the centre's x and y. These are the same pair the Shrink test replays.
  EXPECT_EQ(random.Index(), indexAfterFirst + 2) << "a new centre was drawn";
  EXPECT_EQ(map.Width(), 80);
  // After Drop, Exists reports false. The renderer test relies on this to detect a new scene.
  map.Drop();
  EXPECT_FALSE(map.Exists());
  (void)before;
}

TEST(Feedback, ConstantColourDarkensByTheFadeAndTheBorderTurnsBlack) {
  for (bool packed : {true, false}) {
    // Work holds the same colour everywhere, so each interior pixel averages identical neighbours
    // and only the fade changes it.
    FrameBuffer work(9, 7, false, 0x00645A05);   // r 0x64, g 0x5A, b 0x05
    // The frame's top byte holds 0xAB. Interior pixels must keep it, while border pixels are
    // cleared to 0 in full.
    FrameBuffer frame(9, 7, false, 0xAB000000);  // unused byte set, kept by the blur
    if (packed)
      BlurIntoFrame(work.Target(), frame.Target(), 10);
    else
      BlurIntoFrameBytewise(work.Target(), frame.Target(), 10);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) {
        const bool border = x == 0 || y == 0 || x == 8 || y == 6;
        if (border) {
          EXPECT_EQ(frame.Raw(x, y), 0u) << x << "," << y;
        } else {
          // The blur rule is (4·c − fade) / 4 with truncation. For red: (400 − 10) / 4 = 97.5,
          // which gives 97.
          EXPECT_EQ(frame.Red(x, y), (4 * 0x64 - 10) / 4);
          EXPECT_EQ(frame.Green(x, y), (4 * 0x5A - 10) / 4);
          EXPECT_EQ(frame.Blue(x, y), (4 * 0x05 - 10) / 4);
          EXPECT_EQ(frame.Raw(x, y) >> 24, 0xABu);
        }
      }
  }
}

// The packed blur is checked against the bytewise one, pixel by pixel. Widths run from 3 to 67,
// odd and even, and fades run from 0 to 127.
TEST(Feedback, PackedBlurMatchesTheBytewiseRule) {
  std::mt19937 gen(42);
  for (int width : {3, 4, 5, 7, 8, 13, 64, 67}) {
    for (int fade : {0, 1, 10, 20, 127}) {
      FrameBuffer work(width, 9), a(width, 9), b(width, 9);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < width; ++x) {
          work.Set(x, y, gen());
          // Both frames start from the same random old contents, so any bits that either blur
          // keeps from the frame must agree.
          const std::uint32_t old = gen();
          a.Set(x, y, old);
          b.Set(x, y, old);
        }
      BlurIntoFrame(work.Target(), a.Target(), fade);
      BlurIntoFrameBytewise(work.Target(), b.Target(), fade);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(a.Raw(x, y), b.Raw(x, y)) << width << " " << fade << " " << x << "," << y;
    }
  }
}

TEST(Feedback, FadeOf128OrMoreClearsTheFrame) {
  FrameBuffer work(8, 8, false, 0x00FFFFFF), frame(8, 8, false, 0x00FFFFFF);
  // Even pure white work pixels must come out black in every channel at a fade of 128.
  BlurIntoFrame(work.Target(), frame.Target(), 128);
  EXPECT_EQ(frame.LitPixels(), 0u);
}

TEST(Feedback, PixelsWithoutASourceBecomeBlackInTheWorkSurface) {
  CNebulaRandom random(9);
  const CWarpMap map = MapOf(WarpType::Shrink, 40, 30, random);
  // The work surface starts as 0x123456, so each pixel it still shows afterwards was neither
  // copied nor cleared.
  FrameBuffer frame(40, 30, false, 0x00FFFFFF), work(40, 30, false, 0x00123456);
  WarpIntoWork(frame.Target(), work.Target(), map);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      EXPECT_EQ(work.At(x, y), map.At(x, y).column < 0 ? 0u : 0xFFFFFFu) << x << "," << y;
}

TEST(Feedback, TinyFramesOnlyVisitTheirOwnPixels) {
  for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {3, 2}, {2, 5}, {3, 3}}) {
    CNebulaRandom random(1);
    CWarpMap map;
    map.SetType(WarpType::Rise);
    // The frame is External and is attached to the test buffer. The work surface is Own and gets
    // its pixels from Create.
    CSurface frame("QuendrixA", CSurface::Kind::External), work("QuendrixB", CSurface::Kind::Own);
    ASSERT_TRUE(work.Create(w, h));
    // Own surfaces are widened to at least 4 pixels. Frames narrower than that keep their real
    // width.
    EXPECT_EQ(work.Width(), std::max(w, 4));
    FrameBuffer f(w, h, false, 0x00808080);
    frame.Attach(f.Target());
    ApplyFeedback(frame, work, 10, map, random);
    // The guard bytes around the buffer catch any read or write past a frame only 1 to 3 pixels
    // wide.
    EXPECT_TRUE(f.GuardsIntact());
    // The warp map is built at the frame's width, not at the widened work width.
    EXPECT_EQ(map.Width(), w);
    if (w < 3 || h < 3) {
      EXPECT_EQ(f.LitPixels(), 0u) << "every pixel is border";
    }
  }
}

TEST(Surface, OwnSurfacesAreRaisedToFourClearedAndRefusedAboveTheLimit) {
  CSurface s("QuendrixB", CSurface::Kind::Own);
  // A width of 2 is raised to 4, while the height of 300 stays as asked.
  ASSERT_TRUE(s.Create(2, 300));
  EXPECT_EQ(s.Width(), 4);
  EXPECT_EQ(s.Height(), 300);
  // The pitch is 16 bytes: 4 pixels of 4 bytes each.
  EXPECT_EQ(s.Target().pitch, 16);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(s.Target().Pixel(x, y)), 0u);
  // A width of 65001 is refused, and a refused Create leaves the surface not Ready.
  EXPECT_FALSE(s.Create(65001, 10));
  EXPECT_FALSE(s.Ready());
}

TEST(Scope, ClippingKeepsSegmentsInsideTheRectangle) {
  // The rectangle's bounds are inclusive, so segments clip to coordinates 1 through 8.
  const ClipRect clip{1, 1, 8, 8};
  int x0 = -10, y0 = 5, x1 = 20, y1 = 5;
  ASSERT_TRUE(ClipSegment(x0, y0, x1, y1, clip));
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(x1, 8);
  // The segment runs along x = 0, which lies left of the rectangle at every y, so ClipSegment
  // rejects it.
  int a0 = 0, b0 = 0, a1 = 0, b1 = 20;  // left of the rectangle
  EXPECT_FALSE(ClipSegment(a0, b0, a1, b1, clip));
  // This diagonal crosses both corners and is cut to (1, 1)–(8, 8) on each axis.
  int c0 = -5, d0 = -5, c1 = 15, d1 = 15;
  ASSERT_TRUE(ClipSegment(c0, d0, c1, d1, clip));
  EXPECT_EQ(c0, 1);
  EXPECT_EQ(d0, 1);
  EXPECT_EQ(c1, 8);
  EXPECT_EQ(d1, 8);
  int e0 = 0, f0 = 0, e1 = 0, f1 = 0;
  // For a 1 × 1 frame, the right and bottom bounds fall below the left and top, so nothing can be
  // drawn.
  EXPECT_FALSE(ClipSegment(e0, f0, e1, f1, ClipRect{1, 1, -1, -1})) << "1 x 1 frame: empty rectangle";
}

TEST(Scope, TraceSwapsRedAndBlueAndAddsAThirdOfItsColour) {
  FrameBuffer f(10, 10, false, 0x00102030);  // r 0x10, g 0x20, b 0x30
  DrawTraceLine(f.Target(), 2, 3, 6, 3, 0x00FF9060);  // colour r 0x60, g 0x90, b 0xFF
  for (int x = 2; x <= 6; ++x) {
    // Blue becomes 0x10 + 0x55 = 0x65: the old red plus a third of the colour's blue.
    EXPECT_EQ(f.Blue(x, 3), 0x10 + 0xFF / 3) << "old red + b/3";
    EXPECT_EQ(f.Green(x, 3), 0x20 + 0x90 / 3);
    // Red becomes 0x30 + 0x20 = 0x50: the old blue plus a third of the colour's red.
    EXPECT_EQ(f.Red(x, 3), 0x30 + 0x60 / 3) << "old blue + r/3";
  }
  EXPECT_EQ(f.At(1, 3), 0x102030u);
  EXPECT_EQ(f.At(7, 3), 0x102030u) << "both ends included, nothing past them";
  FrameBuffer g(10, 10, false, 0x00F0F0F0);
  DrawTraceLine(g.Target(), 0, 0, 9, 9, 0x00FFFFFF);
  // 0xF0 + 0xFF / 3 = 0x145 in each channel, so each is held at 0xFF.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g.At(i, i), 0xFFFFFFu) << "capped at 255";
}

TEST(Scope, SilenceDrawsAStraightLineThroughTheCentreAtTheCurrentAngle) {
  for (double angle : {1.5707963267948966, 0.7, 2.5}) {
    CScope scope;
    scope.SetTargets(angle, 0.8);
    // 200 draws on a scratch buffer let the scope's angle settle towards the target set by
    // SetTargets.
    for (int i = 0; i < 200; ++i) {
      FrameBuffer scratch(4, 4);
      scope.Draw(scratch.Target(), vis::testing::SilentBlock(), 0xFFFFFF);
    }
    FrameBuffer f(160, 120);
    scope.Draw(f.Target(), vis::testing::SilentBlock(), 0xFFFFFF);
    const double a = scope.Angle();
    // After settling, the angle must be within 0.021 radians of the target.
    EXPECT_NEAR(a, angle, 0.021);
    ASSERT_GT(f.LitPixels(), 50u);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        if (f.At(x, y) == 0) continue;
        // Distance from the line through (80, 60) along (sin a, cos a).
        const double d = std::fabs((x - 80) * std::cos(a) - (y - 60) * std::sin(a));
        EXPECT_LT(d, 1.5) << x << "," << y;
      }
  }
}

TEST(Scope, TinyFramesGetNoTrace) {
  for (int side : {1, 2}) {
    CScope scope;
    FrameBuffer f(side, side);
    // Even with a sine signal, 1 × 1 and 2 × 2 frames must stay dark and must not be written past.
    scope.Draw(f.Target(), vis::testing::SineBlock(3, 120), 0xFFFFFF);
    EXPECT_EQ(f.LitPixels(), 0u);
    EXPECT_TRUE(f.GuardsIntact());
  }
}
}  // namespace
}  // namespace quendrix
