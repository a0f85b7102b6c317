/*
 * Tests GetFileTypeInfoFromTable, which looks up a file type by index. It reports the type's
 * category and copies its extension and, for some types, a description into optional caller
 * buffers, giving each length with its NUL counted. The first test walks the table in order; the
 * second checks which argument combinations are refused with 4 and what is written when a buffer
 * is too small.
 */
#include "engine/facade/file_type_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
TEST(FileTypeTable, OrderAndCategories) {
  const char* expected[] = {"mpg", "mpeg", "dat", "vob", "avi", "m1v", "m2v", "mp3", "wav", "mpa",
                            "ac3", "rm",   "ra",  "rt",  "mid", "midi", "rmi", "asf", "wma", "wmv"};
  // Indexes 0-6 are category 0, 7-10 category 1, 11-13 category 2, 14-16 category 3 and 17-19
  // category 4.
  const int categories[] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  for (int i = 0; i < kFileTypeCount; ++i) {
    char ext[8] = {};
    int extLen = 0, category = -1;
    ASSERT_EQ(GetFileTypeInfoFromTable(i, &category, ext, sizeof ext, &extLen, nullptr, 0, nullptr), 0);
    EXPECT_STREQ(ext, expected[i]);
    // extLen counts the terminating NUL: "mpg" gives 4 and "mpeg" gives 5.
    EXPECT_EQ(extLen, static_cast<int>(std::strlen(expected[i])) + 1);
    EXPECT_EQ(category, categories[i]);
  }
}

TEST(FileTypeTable, BufferRules) {
  struct Case {
    int index;
    bool giveExt, giveExtLen;
    int extSize;
    bool giveDesc, giveDescLen;
    int descSize;
    int result;
    const char* extOut;   // what ext holds after the call ("" = untouched)
    int extLenOut;        // -7 = untouched
    const char* descOut;
    int descLenOut;
  };
  // Index -1 and index 20, one past the last of the 20 names, both give 4, and so does a buffer
  // passed without its length pointer. A buffer that is too small still gives 0 and the length,
  // but its contents are left as they were. The description of index 0 is 12 bytes, so descSize 13
  // copies it, while 12 copies nothing and descLen still reads 13.
  const Case cases[] = {
      {20, true, true, 8, false, false, 0, 4, "", -7, "", -7},           // index past the table
      {-1, false, false, 0, false, false, 0, 4, "", -7, "", -7},
      {1, true, false, 8, false, false, 0, 4, "", -7, "", -7},           // ext without extLen
      {1, false, false, 0, true, false, 32, 4, "", -7, "", -7},          // desc without descLen
      {1, true, true, 4, false, false, 0, 0, "", 5, "", -7},             // "mpeg" does not fit in 4
      {1, true, true, 5, false, false, 0, 0, "mpeg", 5, "", -7},
      {1, false, true, 0, false, false, 0, 0, "", 5, "", -7},            // length only
      {0, true, true, 4, true, true, 13, 0, "mpg", 4, "视频文件", 13},   // 12 UTF-8 bytes
      {0, true, true, 4, true, true, 12, 0, "mpg", 4, "", 13},           // no room for the NUL
      {7, true, true, 4, true, true, 32, 0, "mp3", 4, "", -7},           // only video has a description
  };
  for (const Case& c : cases) {
    char ext[16] = {}, desc[32] = {};
    int extLen = -7, descLen = -7, category = -7;
    // Each pointer is passed as null unless its give flag is set, so a case controls exactly which
    // outputs the function sees.
    const int result = GetFileTypeInfoFromTable(c.index, &category, c.giveExt ? ext : nullptr, c.extSize,
                                                c.giveExtLen ? &extLen : nullptr, c.giveDesc ? desc : nullptr,
                                                c.descSize, c.giveDescLen ? &descLen : nullptr);
    const std::string label = "index " + std::to_string(c.index) + " extSize " + std::to_string(c.extSize);
    EXPECT_EQ(result, c.result) << label;
    EXPECT_STREQ(ext, c.extOut) << label;
    EXPECT_EQ(extLen, c.extLenOut) << label;
    EXPECT_STREQ(desc, c.descOut) << label;
    EXPECT_EQ(descLen, c.descLenOut) << label;
  }
}
}  // namespace
