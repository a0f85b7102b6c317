/*
 * Each case text is written to an ini file and read back through ReadFileListInfo. Unset or empty
 * colours default to grey text (0x808080) with white background and scroll colours. wndrect is
 * read as left, top, width, height: 10,20,220,190 gives right 230 and bottom 210. A negative or
 * non-numeric size counts as zero, so the right or bottom edge equals the left or top.
 */
#include "programs/varnamp/core/file_list_info.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace {
using namespace varnamp;

TEST(FileListInfoTest, TableOfPanelFiles) {
  struct Case {
    std::string text;
    COLORREF textColor, backColor, scrollColor;
    RECT rect;
  };
  const std::vector<Case> cases = {
      {"[FILELIST_INFO]\nTEXTCOLOR=F4E2D6\nBKGNDCOLOR=160E06\nSCROLLCLR=382C20\nwndrect=10,20,220,190\n", 0xF4E2D6,
       0x160E06, 0x382C20, {10, 20, 230, 210}},
      {"[FILELIST_INFO]\nBKGNDCOLOR=0\n", 0x808080, 0, 0xFFFFFF, {0, 0, 0, 0}},  // no TEXTCOLOR: grey
      {"", 0x808080, 0xFFFFFF, 0xFFFFFF, {0, 0, 0, 0}},
      {"[FILELIST_INFO]\nTEXTCOLOR=\nwndrect=5,6,-20,-1\n", 0x808080, 0xFFFFFF, 0xFFFFFF, {5, 6, 5, 6}},
      {"[FILELIST_INFO]\nwndrect=1,2,x,4\nSCROLLCLR=00FF00\n", 0x808080, 0xFFFFFF, 0x00FF00, {1, 2, 1, 6}},
  };
  test_support::TempFolder folder;
  for (const Case& c : cases) {
    // trunc rewrites the file for each case, so keys from earlier cases cannot carry over.
    std::ofstream(folder / "filelist.ini", std::ios::trunc) << c.text;
    const FileListInfo info = ReadFileListInfo((folder / "filelist.ini").string());
    EXPECT_EQ(info.textColor, c.textColor) << c.text;
    EXPECT_EQ(info.backColor, c.backColor) << c.text;
    EXPECT_EQ(info.scrollColor, c.scrollColor) << c.text;
    EXPECT_EQ(info.listRect.left, c.rect.left) << c.text;
    EXPECT_EQ(info.listRect.top, c.rect.top) << c.text;
    EXPECT_EQ(info.listRect.right, c.rect.right) << c.text;
    EXPECT_EQ(info.listRect.bottom, c.rect.bottom) << c.text;
  }
  EXPECT_EQ(ReadFileListInfo((folder / "missing.ini").string()).textColor, 0x808080u);
}

}  // namespace
