/*
 * Tests the playlist file helpers against a temporary folder: sorting paths into folder, media,
 * playlist and other kinds, listing a folder's entries, and turning entry URLs into titles and
 * local paths.
 */
#include "programs/varnamp/core/play_list_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace {
using namespace varnamp;
namespace fs = std::filesystem;

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Extensions match regardless of case. The .wma file and the name without an extension exist but
// are refused as other files. kind is reset to 0 before each call, so the missing file only shows
// that no other kind is set.
TEST(PlayListFilesTest, ClassifyPathTable) {
  test_support::TempFolder folder;
  fs::create_directory(folder / "sub");
  for (const char* name : {"a.MP3", "b.mp2", "c.mp1", "d.wav", "e.mid", "f.cda", "g.M3U", "h.wma", "noext"})
    Touch(folder / name);
  struct Case {
    std::string name;
    bool accepted;
    int kind;
  };
  const std::vector<Case> cases = {
      {"sub", true, kClassFolder},      {"a.MP3", true, kClassMedia},     {"b.mp2", true, kClassMedia},
      {"c.mp1", true, kClassMedia},     {"d.wav", true, kClassMedia},     {"e.mid", true, kClassMedia},
      {"f.cda", true, kClassMedia},     {"g.M3U", true, kClassPlaylist},  {"h.wma", false, kClassOtherFile},
      {"noext", false, kClassOtherFile}, {"missing.mp3", false, 0},
  };
  for (const Case& c : cases) {
    int kind = 0;
    EXPECT_EQ(ClassifyPath((folder / c.name).string(), &kind), c.accepted) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

// Entries come sorted by byte order of their names, so the UTF-8 name 月.mp3 follows the ASCII
// ones. The link back to the folder itself is left out, while the link to a file stays. A missing
// folder gives an empty list.
TEST(PlayListFilesTest, FolderListingIsSortedAndSkipsLinkedFolders) {
  test_support::TempFolder folder;
  fs::create_directory(folder / "b-sub");
  Touch(folder / "c.mp3");
  Touch(folder / "a.mp3");
  Touch(folder / "月.mp3");
  fs::create_directory_symlink(folder.Path(), folder / "loop");  // would recurse for ever
  fs::create_symlink(folder / "a.mp3", folder / "link.mp3");
  std::vector<std::string> names;
  for (const FolderEntry& entry : ListFolder(folder.Path().string()))
    names.push_back(fs::path(entry.path).filename().string() + (entry.folder ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "b-sub/", "c.mp3", "link.mp3", "月.mp3"}));
  EXPECT_TRUE(ListFolder((folder / "missing").string()).empty());
}

// Titles drop the extension unless the name is all extension, and CD track numbers too large for
// an int become 2147483647. LocalPathOf accepts the file scheme in any case, passes cda URLs
// through unchanged, and gives nullopt for other schemes and for an empty path.
TEST(PlayListFilesTest, TitlesAndLocalPaths) {
  EXPECT_EQ(TitleForUrl("file:///m/Artist - Song.mp3"), "Artist - Song");
  EXPECT_EQ(TitleForUrl("file:///m/.hidden"), ".hidden");
  EXPECT_EQ(TitleForUrl("http://h/radio/live"), "live");
  EXPECT_EQ(TitleForUrl("cda://E,3"), "CD 音轨 3");
  EXPECT_EQ(TitleForUrl("cda://E"), "Unknow Title!");
  EXPECT_EQ(TitleForUrl("cda://E,99999999999"), "CD 音轨 2147483647");
  EXPECT_EQ(LocalPathOf("file:///m/a.mp3"), "/m/a.mp3");
  EXPECT_EQ(LocalPathOf("FILE:///m/a.mp3"), "/m/a.mp3");
  EXPECT_EQ(LocalPathOf("cda://E,3"), "cda://E,3");
  EXPECT_EQ(LocalPathOf("http://h/a.mp3"), std::nullopt);
  EXPECT_EQ(LocalPathOf("NULL"), std::nullopt);
  EXPECT_EQ(LocalPathOf("file://"), std::nullopt);
}

}  // namespace
