/*
 * Checks SnapWindowPosition against a table. Each case gives the dragged window's rectangle, the
 * mouse movement, whether snapping is on, the snap distance and the targets, and expects the new
 * top-left corner. Targets are the work area, marked true, and the main window, marked false. A
 * case may list several targets, and their order matters: the first one that snaps in a pass
 * decides.
 */
#include "programs/varnamp/core/window_snap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace varnamp;

constexpr SnapTarget kSnapWorkArea{{0, 0, 1280, 1000}, true};
// The main window, 320 x 128 at (400, 300).
constexpr SnapTarget kMain{{400, 300, 720, 428}, false};

struct Case {
  std::string name;
  RECT old;  // the dragged window (a 320 x 116 panel unless said)
  int dx, dy;
  bool snapOn;
  int distance;
  std::vector<SnapTarget> targets;
  POINT expected;
};

// Rectangle from a top-left corner and a size; Panel(900, 850) spans 900 to 1220 across and 850 to
// 966 down.
RECT Panel(int x, int y, int w = 320, int h = 116) { return {x, y, x + w, y + h}; }

TEST(WindowSnapTest, Table) {
  // Worked case "work area bottom and right": the move gives (952, 880). The right edge 1272 and
  // the bottom 996 lie within 10 of 1280 and 1000, so the corner becomes (960, 884). With dy 23
  // the bottom is 989, 11 away from 1000, so the top stays at 873.
  const std::vector<Case> cases = {
      {"free move", Panel(100, 500), 7, 9, true, 10, {kSnapWorkArea, kMain}, {107, 509}},
      {"snapping off follows the mouse", Panel(4, 4), 1, 1, false, 10, {kSnapWorkArea}, {5, 5}},
      {"work area top and left", Panel(30, 30), -22, -25, true, 10, {kSnapWorkArea}, {0, 0}},
      {"work area bottom and right", Panel(900, 850), 52, 30, true, 10, {kSnapWorkArea}, {960, 884}},
      {"just out of reach", Panel(900, 850), 0, 23, true, 10, {kSnapWorkArea}, {900, 873}},
      {"stacked below the main window", Panel(405, 600), 0, -165, true, 10, {kMain}, {405, 428}},
      {"stacked above the main window", Panel(400, 100), 3, 80, true, 10, {kMain}, {403, 184}},
      {"to its right", Panel(730, 320), -4, 0, true, 10, {kMain}, {720, 320}},
      {"to its left", Panel(60, 310), 15, 0, true, 10, {kMain}, {80, 310}},
      {"lefts aligned when stacked", Panel(395, 428), -2, 0, true, 10, {kMain}, {400, 428}},
      {"rights aligned when stacked", Panel(405, 428, 300), 10, 0, true, 10, {kMain}, {420, 428}},
      {"tops aligned side by side", Panel(720, 290), 0, 4, true, 10, {kMain}, {720, 300}},
      {"no side alignment unless touching", Panel(730, 290), 0, 4, true, 10, {kMain}, {720, 294}},
      {"distance 0 needs the exact edge", Panel(405, 600), 0, -171, true, 0, {kMain}, {405, 429}},
      {"distance 0 snaps on the edge", Panel(405, 600), 0, -172, true, 0, {kMain}, {405, 428}},
      {"the first target of a pass wins", Panel(405, 600), 0, -165, true, 10,
       {{{0, 0, 2000, 555}, true}, kMain}, {405, 439}},
      {"work area with a panel at the top", Panel(200, 60), 0, -30, true, 10, {{{0, 28, 1280, 1000}, true}},
       {200, 28}},
  };
  // Each case is passed as old rectangle, dx, dy, snapOn and distance; its name labels any failed
  // expectation.
  for (const Case& c : cases) {
    const POINT got = SnapWindowPosition({c.old, c.dx, c.dy, c.snapOn, c.distance}, c.targets);
    EXPECT_EQ(got.x, c.expected.x) << c.name;
    EXPECT_EQ(got.y, c.expected.y) << c.name;
  }
}

}  // namespace
