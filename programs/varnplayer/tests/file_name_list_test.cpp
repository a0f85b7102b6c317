/*
 * Tests CFileNameList: it keeps names in the order they were added, answers null outside the valid
 * indices, and builds one block in which each name ends in a terminator and an empty string closes
 * the block. AddMultiString reads such a block back and appends its names.
 */
#include "programs/varnplayer/core/file_name_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length is given explicitly, so the copy keeps the terminators that separate the names.
std::string Block(CFileNameList& list, std::size_t bytes) { return std::string(list.GetMultiString(), bytes); }

TEST(FileNameList, KeepsOrderAndAnswersNullOutsideTheList) {
  CFileNameList list;
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(list.Add("/media/clip" + std::to_string(i) + ".mpg"));  // past 16 and 32
  ASSERT_EQ(list.GetCount(), 40);
  EXPECT_STREQ(list.GetAt(0), "/media/clip0.mpg");
  EXPECT_STREQ(list.GetAt(39), "/media/clip39.mpg");
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.GetAt(40), nullptr);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetAt(0), nullptr);
}

TEST(FileNameList, MultiStringBlockEndsWithAnEmptyString) {
  CFileNameList list;
  // An empty list still yields two terminators.
  EXPECT_EQ(Block(list, 2), std::string("\0\0", 2));
  list.Add("a.mpg");
  list.Add("/b c/d.dat");
  // 5 bytes for a.mpg, one terminator, 10 bytes for the second name, its terminator and the
  // closing one: 18 bytes in all.
  EXPECT_EQ(Block(list, 18), std::string("a.mpg\0/b c/d.dat\0\0", 18));

  CFileNameList copy;
  copy.Add("first");
  ASSERT_TRUE(copy.AddMultiString(list.GetMultiString()));
  ASSERT_EQ(copy.GetCount(), 3);
  EXPECT_STREQ(copy.GetAt(1), "a.mpg");
  EXPECT_STREQ(copy.GetAt(2), "/b c/d.dat");
  EXPECT_TRUE(copy.AddMultiString(std::string("\0", 1).c_str()));  // an empty block adds nothing
  EXPECT_EQ(copy.GetCount(), 3);
}

}  // namespace
