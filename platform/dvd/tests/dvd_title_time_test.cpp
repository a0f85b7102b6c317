// A title's length from its cells' playing times, chapter by chapter.
#include <gtest/gtest.h>

#include "platform/dvd/dvd_title_time.h"

namespace {
using namespace platform::dvd;

constexpr std::int64_t kSecond = 90000;

DvdCell Cell(int seconds, bool otherAngle = false) {
  DvdCell cell;
  cell.ticks = seconds * kSecond;
  cell.otherAngle = otherAngle;
  return cell;
}

TEST(DvdTitleTime, ChaptersCellsAndAngles) {
  DvdDiscInfo disc;
  disc.manager.titleSets = 2;
  disc.manager.titles = {{1, 1}, {1, 2}, {2, 1}, {1, 3}};
  DvdTitleSetInfo set;
  DvdProgramChain one;  // programs of 2 and 1 cells, the second an angle block of two angles
  one.programStarts = {1, 3};
  one.cells = {Cell(2), Cell(3), Cell(4), Cell(4, true)};
  DvdProgramChain two;  // a chapter in a chain of its own
  two.programStarts = {1};
  two.cells = {Cell(7)};
  set.chains = {one, two};
  set.titles = {{{1, 1}, {1, 2}}, {{1, 2}, {2, 1}}, {}};
  disc.titleSets = {set, std::nullopt};
  EXPECT_EQ(TitleTicks(disc, 1), 9 * kSecond) << "2 + 3 + 4, the other angle not again";
  EXPECT_EQ(TitleTicks(disc, 2), 11 * kSecond) << "its chapters in two chains";
  EXPECT_EQ(TitleTicks(disc, 3), std::nullopt) << "title set 2 cannot be read";
  EXPECT_EQ(TitleTicks(disc, 4), 0) << "no chapters";
  EXPECT_EQ(TitleTicks(disc, 5), std::nullopt);
  EXPECT_EQ(TitleTicks(disc, 0), std::nullopt);
}

}  // namespace
