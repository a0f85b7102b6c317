/*
 * Checks the scrolling-title helpers on UTF-8 text: rotation moves whole characters, the offset
 * wraps, and each stray byte of a cut character counts as one character.
 */
#include "programs/varnamp/core/scroll_text.h"

#include <gtest/gtest.h>

namespace {
using namespace varnamp;

TEST(ScrollTextTest, StepsByWholeCharactersAndWraps) {
  const std::string text = "歌A曲b";
  ASSERT_EQ(CountCharacters(text), 4);
  // Offsets run 0, 1, 2, 3, 4, 0: rotating by the count itself, 4, gives the text unchanged before
  // the offset wraps back to zero.
  const std::vector<std::string> expected = {"歌A曲b", "A曲b歌", "曲b歌A", "b歌A曲", "歌A曲b", "歌A曲b"};
  int offset = 0;
  for (const std::string& shown : expected) {
    EXPECT_EQ(RotateCharacters(text, offset), shown) << offset;
    offset = NextScrollOffset(offset, CountCharacters(text));
  }
  EXPECT_EQ(offset, 1);  // 0 .. 4 then 0 again
}

TEST(ScrollTextTest, BrokenBytesCountAsCharacters) {
  const std::string broken = "a\xE6\xAD" "b";  // a cut three-byte character
  EXPECT_EQ(CountCharacters(broken), 4);
  EXPECT_EQ(RotateCharacters(broken, 1).size(), broken.size());
  EXPECT_EQ(CountCharacters(""), 0);
  EXPECT_EQ(RotateCharacters("", 3), "");
}

}  // namespace
