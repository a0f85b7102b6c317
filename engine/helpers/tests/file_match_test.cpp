/*
 * Checks FileMatchExists in two settings. Native paths are tried in a temporary folder, where case
 * counts and wildcards apply to the last component. Drive paths are tried against a virtual disc
 * in drive E, where case is ignored.
 */
#include "engine/helpers/file_match.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/disc/drive_table.h"
#include "platform/disc/tests/disc_test_env.h"

namespace {
TEST(FileMatchExists, NativePathsAndWildcards) {
  disc_test::ScopedDriveSettings settings;  // a private temporary folder
  const std::filesystem::path folder = settings.folder() / "Media";
  std::filesystem::create_directories(folder / "sub");
  std::ofstream(folder / "clip.MPG") << "x";
  const std::string base = folder.string();
  struct Case {
    std::string pattern;
    int expected;
  };
  // The folder itself counts as a match. A missing parent makes even "*.*" match nothing, and the
  // empty pattern gives 0.
  const Case cases[] = {
      {base, 1},                         // an existing folder
      {base + "/sub", 1},
      {base + "/clip.MPG", 1},
      {base + "/clip.mpg", 0},           // native names keep their case
      {base + "/*.MPG", 1},
      {base + "/*.avi", 0},              // a wildcard that matches nothing
      {base + "/c?ip.*", 1},
      {base + "/*.*", 1},
      {base + "/missing/*.*", 0},
      {base + "/missing", 0},
      {"", 0},
  };
  // Streaming the pattern names the failing case. A null pointer must give 0, as the empty string
  // does.
  for (const Case& c : cases) EXPECT_EQ(FileMatchExists(c.pattern.c_str()), c.expected) << c.pattern;
  EXPECT_EQ(FileMatchExists(nullptr), 0);
}

TEST(FileMatchExists, DrivePathsGoThroughTheDiscView) {
  disc_test::ScopedDriveSettings settings;
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', disc_test::DiscFixture("vcd-segment-folder")));
  EXPECT_EQ(FileMatchExists("E:\\MPEGAV"), 1);
  // The lowercase drive letter and names still match, because drive paths go through the disc view
  // without regard to case.
  EXPECT_EQ(FileMatchExists("e:\\segment\\item*.mpg"), 1);
  EXPECT_EQ(FileMatchExists("E:\\*.*"), 1);
  EXPECT_EQ(FileMatchExists("E:\\Video_ts\\Video_ts.ifo"), 0);
  // Climbing above the drive root with ".." finds nothing, and neither does a letter with no disc
  // inserted.
  EXPECT_EQ(FileMatchExists("E:\\..\\*.*"), 0);
  EXPECT_EQ(FileMatchExists("Q:\\*.*"), 0);
}
}  // namespace
