/*
 * Checks the on-screen-text rules without a window. PlaceOsd grows the text box by 4 in each
 * direction and keeps it 10 pixels from the chosen corner. Show positions and control ids map to
 * the same corner. COsdState counts Tick calls to hide a text: Tick returns true only on the tick
 * that hides it, and ShowText returns false when a text is refused.
 */
#include "programs/varnplayer/core/osd_state.h"

#include <gtest/gtest.h>

namespace {
using namespace varnplayer;

TEST(OsdState, CornerPlacement) {
  const struct {
    int corner;
    OsdPlacement expected;
  } cases[] = {
      {kOsdTopLeft, {10, 10, 104, 24}},
      {kOsdTopRight, {526, 10, 104, 24}},
      {kOsdBottomLeft, {10, 446, 104, 24}},
      {kOsdBottomRight, {526, 446, 104, 24}},
  };
  // Worked case for a 640×480 area and a 100×20 text: the box is 104 wide and 24 high, the right
  // corners start at 640 − 10 − 104 = 526 and the bottom corners at 480 − 10 − 24 = 446.
  for (const auto& c : cases) EXPECT_EQ(PlaceOsd(c.corner, 640, 480, 100, 20), c.expected) << c.corner;
}

TEST(OsdState, ShowPosSelectsTheSameCornerThroughItsControlId) {
  for (int showPos = 0; showPos <= 3; ++showPos)
    EXPECT_EQ(OsdCornerForId(OsdIdForShowPos(showPos), -1), showPos) << showPos;
  // Show position 7 is out of range, so its id leaves the given fallback corner in place.
  EXPECT_EQ(OsdCornerForId(OsdIdForShowPos(7), kOsdBottomRight), kOsdBottomRight);  // kept
  // Id 99 lies below the corner ids and keeps the fallback, while 101 selects the bottom-left
  // corner whatever the fallback is.
  EXPECT_EQ(OsdCornerForId(99, kOsdTopRight), kOsdTopRight);
  EXPECT_EQ(OsdCornerForId(101, kOsdTopRight), kOsdBottomLeft);
}

// Ticks until the text goes, at most 100.
int TicksUntilHidden(COsdState& osd) {
  // Returns the tick on which Tick reports the hide, or -1 if the text is still up after 100
  // ticks.
  for (int tick = 1; tick <= 100; ++tick)
    if (osd.Tick()) return tick;
  return -1;
}

TEST(OsdState, TextStaysDelayPlusOneTicksAndANewTextRestarts) {
  COsdState osd;
  osd.SetDelay(4);
  ASSERT_TRUE(osd.ShowText("播放"));
  // A delay of 4 hides on the fifth tick, so a text stays delay plus one ticks.
  EXPECT_EQ(TicksUntilHidden(osd), 5);
  EXPECT_FALSE(osd.IsShowing());

  ASSERT_TRUE(osd.ShowText("one"));
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(osd.Tick());
  // Three ticks in, a new text starts the count again, so it still needs the full five ticks.
  ASSERT_TRUE(osd.ShowText("two"));
  EXPECT_EQ(osd.Text(), "two");
  EXPECT_EQ(TicksUntilHidden(osd), 5);
  EXPECT_FALSE(osd.Tick());  // nothing shown: nothing to hide
}

TEST(OsdState, DisabledAndSuspendedRefuseTexts) {
  COsdState osd;
  osd.SetDelay(2);
  ASSERT_TRUE(osd.ShowText("shown"));
  osd.Enable(false);
  EXPECT_FALSE(osd.ShowText("ignored"));
  EXPECT_EQ(osd.Text(), "shown");
  EXPECT_EQ(TicksUntilHidden(osd), 3);  // the text on screen still goes on time

  osd.Enable(true);
  ASSERT_TRUE(osd.ShowText("before"));
  // Suspend hides the text at once and refuses texts until Resume, and Resume does not bring back
  // the hidden text.
  osd.Suspend();
  EXPECT_FALSE(osd.IsShowing());
  EXPECT_FALSE(osd.ShowText("while suspended"));
  osd.Resume();
  EXPECT_FALSE(osd.IsShowing());  // nothing until the next text
  EXPECT_TRUE(osd.ShowText("after"));
  EXPECT_TRUE(osd.IsShowing());
}

}  // namespace
