/*
 * Checks CBookmarks by reading back the ini file it writes through CIniFile. It covers slot
 * rotation per disc serial, the reset on a new serial, the out-of-range index fallback, DeleteAll,
 * and where the menu list stops.
 */
#include "programs/varnplayer/core/bookmarks.h"

#include <gtest/gtest.h>

#include "temp_folder.h"
#include "toolkit/core/ini_file.h"

namespace {
using varnplayer::CBookmarks;
using varnplayer_test::TempFolder;

TEST(Bookmarks, SixAddsFillSlotsOneToFiveThenOneAndANewDiscResets) {
  TempFolder temp;
  const std::string ini = (temp / "video.ini").string();
  CBookmarks marks(ini);
  // Add i writes "i,i×1000"; the sixth add wraps to slot 1, so the next index is 2.
  for (unsigned long i = 1; i <= 6; ++i) marks.Add(1234, i, i * 1000);
  const CIniFile file(ini);
  EXPECT_EQ(file.GetString("BOOKMARK#1", "serialno"), "1234");
  EXPECT_EQ(file.GetString("BOOKMARK#1", "recordpos1"), "6,6000");
  EXPECT_EQ(file.GetString("BOOKMARK#1", "recordpos5"), "5,5000");
  EXPECT_EQ(file.GetInt("BOOKMARK#1", "recordindex", 0), 2);
  EXPECT_TRUE(marks.HasBookmarks(1234));
  EXPECT_FALSE(marks.HasBookmarks(99));

  // A different serial clears the earlier slots and starts again at slot 1.
  marks.Add(99, 2, 500);
  EXPECT_EQ(file.GetString("BOOKMARK#1", "serialno"), "99");
  EXPECT_EQ(file.GetString("BOOKMARK#1", "recordpos1"), "2,500");
  EXPECT_EQ(file.GetString("BOOKMARK#1", "recordpos2"), "");
  EXPECT_EQ(file.GetInt("BOOKMARK#1", "recordindex", 0), 2);

  file.WriteInt("BOOKMARK#1", "recordindex", 9);  // out of range: slot 1
  marks.Add(99, 3, 700);
  EXPECT_EQ(file.GetString("BOOKMARK#1", "recordpos1"), "3,700");

  marks.DeleteAll();
  EXPECT_FALSE(marks.HasBookmarks(99));
  EXPECT_EQ(file.GetString("BOOKMARK#1", "serialno"), "99");
  EXPECT_EQ(file.GetInt("BOOKMARK#1", "recordindex", 0), 1);
}

TEST(Bookmarks, MenuStopsAtTheFirstGapAndLeavesOutChaptersBeyondTheDisc) {
  TempFolder temp;
  const std::string ini = (temp / "video.ini").string();
  const CIniFile file(ini);
  file.WriteString("BOOKMARK#1", "serialno", "7");
  file.WriteString("BOOKMARK#1", "recordpos1", "2,3723000");
  file.WriteString("BOOKMARK#1", "recordpos3", "1,0");
  CBookmarks marks(ini);
  // Slot 2 is missing, so slot 3 is never reached. 3723000 is 3723 s, shown as 01:02:03.
  auto records = marks.MenuRecords(5);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(CBookmarks::MenuText(records[0]), "第2章 01:02:03");
  // Chapter 2 lies beyond a one-chapter disc, so nothing is left.
  EXPECT_TRUE(marks.MenuRecords(1).empty());
  // Get reads a slot directly, so it finds slot 3 past the gap.
  EXPECT_FALSE(marks.Get(2).has_value());
  EXPECT_EQ(marks.Get(3)->chapter, 1u);
}

}  // namespace
