/*
 * Tests the pure helpers behind the skinned controls with no window at all. They cover bar value
 * storage and clamping per mode, the mapping from a press point to a value, the fill split and
 * thumb placement, the knob's centre, radius and sector bounds with its point-to-sector and
 * double-click rules, and the time display's character-to-cell table. Most tests run table-driven
 * cases and compare exact integers.
 */
#include <gtest/gtest.h>

#include "toolkit/ui/knob_geometry.h"
#include "toolkit/ui/skin_bar_math.h"
#include "toolkit/ui/time_display.h"

namespace {
using toolkit::BarGeometry;

// Each mode stores a position shifted and clamped into 0..100. Mode 1 adds 50, so 80 clamps to 100
// and reads back as 50, covering -50..50. Mode 2 adds 100, so -1 is stored as 99 and 30 clamps to
// 100, reading back as 0.
TEST(SkinBarMath, StoredValueClampsBothWaysInEveryMode) {
  struct Case { int mode, pos, stored, back; };
  const Case cases[] = {
      {0, 120, 100, 100}, {0, -5, 0, 0},     {0, 37, 37, 37},
      {1, -20, 30, -20},  {1, 80, 100, 50},  {1, -90, 0, -50},
      {2, -100, 0, -100}, {2, -1, 99, -1},   {2, 30, 100, 0},
  };
  for (const Case& c : cases) {
    const int stored = toolkit::StoredFromPos(c.mode, c.pos);
    EXPECT_EQ(stored, c.stored) << "mode " << c.mode << " pos " << c.pos;
    EXPECT_EQ(toolkit::PosFromStored(c.mode, stored), c.back) << "mode " << c.mode << " pos " << c.pos;
  }
}

// The horizontal bar is 110 wide with a 10-wide thumb, which leaves a 100-pixel track; points past
// either end clamp to 0 or 100. On the vertical bar values rise upward, so y 25 on a 100-high bar
// gives 75.
TEST(SkinBarMath, PressesMapToValuesAndStayInRange) {
  const BarGeometry h{true, 110, 12, true, 10, 12};  // track 100
  EXPECT_EQ(toolkit::ValueFromPoint(h, {0, 5}), 0);
  EXPECT_EQ(toolkit::ValueFromPoint(h, {50, 5}), 50);
  EXPECT_EQ(toolkit::ValueFromPoint(h, {105, 5}), 100);  // 5 px beyond the track's end
  EXPECT_EQ(toolkit::ValueFromPoint(h, {-30, 5}), 0);
  const BarGeometry v{false, 12, 100, false, 0, 0};
  EXPECT_EQ(toolkit::ValueFromPoint(v, {5, -10}), 100);  // above the top
  EXPECT_EQ(toolkit::ValueFromPoint(v, {5, 130}), 0);    // below the bottom
  EXPECT_EQ(toolkit::ValueFromPoint(v, {5, 25}), 75);
}

// Each of these shapes leaves no track: a thumb as wide as the bar, a zero-size bar, and a
// vertical bar shorter than its thumb; each yields 0.
TEST(SkinBarMath, DegenerateTrackGivesZeroInsteadOfDividing) {
  const BarGeometry thumbAsWide{true, 10, 10, true, 10, 10};
  const BarGeometry empty{true, 0, 0, false, 0, 0};
  const BarGeometry thumbTaller{false, 10, 8, true, 10, 12};
  for (const BarGeometry& g : {thumbAsWide, empty, thumbTaller}) EXPECT_EQ(toolkit::ValueFromPoint(g, {3, 3}), 0);
}

// Horizontally the thumb sits at track * value / 100 and is centred across at (12 - 6) / 2 = 3.
// Vertically a 20-high thumb leaves a track of 80, so value 0 puts the thumb at y 80 and value 100
// at y 0, while x is centred at (12 - 6) / 2 = 3.
TEST(SkinBarMath, PaintSplitAndThumbPlaces) {
  const BarGeometry h{true, 110, 12, true, 10, 6};
  EXPECT_EQ(toolkit::PaintSplit(h, 50), 50);
  EXPECT_EQ(toolkit::ThumbOrigin(h, 100).x, 100);
  EXPECT_EQ(toolkit::ThumbOrigin(h, 100).y, 3);  // centred
  const BarGeometry v{false, 12, 100, true, 6, 20};  // track 80
  EXPECT_EQ(toolkit::PaintSplit(v, 25), 80);  // empty part from the top: 100 - 80*25/100
  EXPECT_EQ(toolkit::ThumbOrigin(v, 0).y, 80);
  EXPECT_EQ(toolkit::ThumbOrigin(v, 100).y, 0);
  EXPECT_EQ(toolkit::ThumbOrigin(v, 50).x, 3);
}

// The sector bounds come from repeated addition, so bounds[6] lands just above 90 rather than
// exactly on it; the next test depends on this when it puts a point straight above the centre
// (angle 90) into sector 5.
TEST(KnobGeometry, BoundsAccumulateStepByStep) {
  const auto g = toolkit::ComputeKnobGeometry(RECT{0, 0, 40, 30});
  EXPECT_EQ(g.centreX, 20);
  EXPECT_EQ(g.centreY, 20);
  EXPECT_EQ(g.radius, 19);
  EXPECT_EQ(g.bounds[0], 0.0);
  EXPECT_EQ(g.bounds[12], 180.0);
  EXPECT_NEAR(g.bounds[5], 73.636, 1e-3);
  EXPECT_GT(g.bounds[6], 90.0);  // the repeated addition lands just above 90
  EXPECT_LT(g.bounds[6], 90.000001);
}

// Angles run from 0 on the left through 90 straight up to 180 on the right. Points below the
// centre and a point exactly at 180 give no sector, except a point straight below, which counts as
// 0.
TEST(KnobGeometry, PointsMapToSectors) {
  const auto g = toolkit::ComputeKnobGeometry(RECT{0, 0, 40, 40});  // centre 20,20
  struct Case { POINT p; int expected; };  // -1: ignored
  const Case cases[] = {
      {{20, 0}, 5},    // straight above: angle 90
      {{40, 20}, -1},  // on the centre line to the right: 180
      {{40, 19}, 11},  // slightly above it
      {{0, 20}, 0},    // left on the centre line
      {{30, 30}, -1},  // below the centre
      {{20, 35}, 0},   // exactly below: counts as angle 0
      {{10, 10}, 3},   // 45 degrees
  };
  for (const Case& c : cases) {
    const auto at = toolkit::KnobPositionAt(g, c.p);
    if (c.expected < 0) {
      EXPECT_FALSE(at.has_value()) << c.p.x << "," << c.p.y;
    } else {
      EXPECT_EQ(at.value_or(-1), c.expected) << c.p.x << "," << c.p.y;
    }
  }
}

// From any position other than the default, a double click goes to the default, and from the
// default it goes to 8. If the target is disabled the position stays, and if the default is
// disabled the double click goes to 8 instead.
TEST(KnobGeometry, DoubleClickRule) {
  std::array<bool, 12> all{};
  all.fill(true);
  EXPECT_EQ(toolkit::KnobDoubleClickTarget(3, 5, all), 5);
  EXPECT_EQ(toolkit::KnobDoubleClickTarget(5, 5, all), 8);
  auto no8 = all;
  no8[8] = false;
  EXPECT_EQ(toolkit::KnobDoubleClickTarget(5, 5, no8), 5);
  auto noDefault = all;
  noDefault[5] = false;
  EXPECT_EQ(toolkit::KnobDoubleClickTarget(3, 5, noDefault), 8);
}

// Digits map to their own value, ':' to 10, '-' to 11 and anything else, space included, to 12; a
// multi-byte character such as '时' still makes exactly one cell.
TEST(TimeDisplayCells, CharactersToCells) {
  EXPECT_EQ(toolkit::TimeDisplayCells("01:02:3x"), (std::vector<int>{0, 1, 10, 0, 2, 10, 3, 12}));
  EXPECT_EQ(toolkit::TimeDisplayCells("-9 时"), (std::vector<int>{11, 9, 12, 12}));
  EXPECT_TRUE(toolkit::TimeDisplayCells("").empty());
}
}  // namespace
