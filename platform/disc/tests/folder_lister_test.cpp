/*
 * Builds a small disc folder, holding a subfolder, a file and a dot-file, and puts it into virtual
 * drive M:, so the same tree can be reached by its POSIX path and through M:. Paths through a
 * drive letter match names in any case, while POSIX paths match them exactly, and a NUL inside a
 * path makes it name nothing. The test then checks the tree roots, which lose M: once its door
 * opens, and the helpers that join paths and split them into a root and components.
 */
#include "platform/disc/folder_lister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/disc/drive_table.h"
#include "platform/disc/tests/disc_test_env.h"

namespace {
namespace fs = std::filesystem;

// Folders get "/" and hidden entries "*", and the names are sorted, so a test compares one list
// however ListFolder orders its entries.
std::vector<std::string> Names(const std::vector<platform::disc::FolderEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name + (entry.isFolder ? "/" : "") + (entry.hidden ? "*" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FolderLister, PosixAndDrivePathsListAndCompareByTheirKind) {
  disc_test::ScopedDriveSettings settings;
  const fs::path disc = settings.folder() / "disc";
  fs::create_directories(disc / "MPEGAV");
  std::ofstream(disc / "MPEGAV" / "AVSEQ01.DAT") << "x";
  std::ofstream(disc / ".hidden") << "x";
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('M', disc));

  using platform::disc::ListFolder;
  // The dot-file is listed and marked hidden rather than left out.
  EXPECT_EQ(Names(ListFolder(disc.string())), (std::vector<std::string>{".hidden*", "MPEGAV/"}));
  // "mpegav" finds MPEGAV because names under a drive letter are matched without case.
  EXPECT_EQ(Names(ListFolder("M:\\mpegav")), (std::vector<std::string>{"AVSEQ01.DAT"}));
  EXPECT_TRUE(platform::disc::IsFolderPath("M:\\"));
  EXPECT_TRUE(platform::disc::IsFilePath("M:\\MPEGAV\\avseq01.dat"));
  EXPECT_FALSE(platform::disc::IsFilePath("M:\\MPEGAV"));
  EXPECT_TRUE(platform::disc::IsFilePath((disc / "MPEGAV" / "AVSEQ01.DAT").string()));
  // The same change of case under a POSIX path finds nothing.
  EXPECT_FALSE(platform::disc::IsFilePath((disc / "mpegav" / "AVSEQ01.DAT").string()));
  // A name cut short by a NUL is not the file before the NUL (a playlist line may hold one).
  using namespace std::string_literals;
  EXPECT_FALSE(platform::disc::IsFilePath((disc / "MPEGAV" / "AVSEQ01.DAT").string() + "\0\0x"s));
  EXPECT_FALSE(platform::disc::IsFolderPath(disc.string() + "\0/x"s));
  EXPECT_TRUE(ListFolder((disc / "missing").string()).empty());

  // "/" always comes first, and M: is listed while it holds a disc.
  const auto roots = platform::disc::FolderTreeRoots();
  EXPECT_EQ(roots.front(), "/");
  EXPECT_NE(std::find(roots.begin(), roots.end(), "M:\\"), roots.end());
  ASSERT_TRUE(platform::disc::SetDriveDoor('M', true));  // an open door holds no disc
  const auto withoutDisc = platform::disc::FolderTreeRoots();
  EXPECT_EQ(std::find(withoutDisc.begin(), withoutDisc.end(), "M:\\"), withoutDisc.end());

  // A drive path is joined with a backslash; a POSIX folder that already ends in "/" gets no
  // second one.
  EXPECT_EQ(platform::disc::JoinFolderPath("M:\\MPEGAV", "A.DAT"), "M:\\MPEGAV\\A.DAT");
  EXPECT_EQ(platform::disc::JoinFolderPath("/home/ann/", "a.mpg"), "/home/ann/a.mpg");
  // The root is uppercased and its slash turned into a backslash, so "m:/x" gives "M:\\".
  EXPECT_EQ(platform::disc::PathRoot("m:/x"), "M:\\");
  // Empty components from doubled or trailing slashes are dropped.
  EXPECT_EQ(platform::disc::PathComponents("/home//ann/"), (std::vector<std::string>{"home", "ann"}));
  EXPECT_EQ(platform::disc::PathComponents("E:\\A\\b"), (std::vector<std::string>{"A", "b"}));
  // Whether two names match depends on the root: under a drive, "Video" and "VIDEO" are the same
  // name; under "/", they differ.
  EXPECT_TRUE(platform::disc::SameComponent("E:\\", "Video", "VIDEO"));
  EXPECT_FALSE(platform::disc::SameComponent("/", "Video", "VIDEO"));
}

}  // namespace
