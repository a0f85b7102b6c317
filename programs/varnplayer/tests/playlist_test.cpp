/*
 * Tests the playlist reader and writer on real files in a temporary folder. ReadPlaylist returns,
 * in order, the lines that name existing regular files. It trims line ends and trailing blanks and
 * converts GB18030 lines to the UTF-8 path. WritePlaylist writes one path per line and replaces
 * the target only when the whole write has succeeded, reporting whether it wrote and how many
 * entries it skipped.
 */
#include "programs/varnplayer/core/playlist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/text_encoding.h"
#include "temp_folder.h"
#include "tests/support/leftover_temporaries.h"

namespace {
using varnplayer::ReadPlaylist;
using varnplayer::WritePlaylist;
using varnplayer_test::TempFolder;

// Reads the file byte for byte, so line ends are compared exactly as written.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Playlist, ReaderKeepsExistingFilesOfWholeLines) {
  TempFolder temp;
  const std::string a = temp.Write("a.mpg", "x").string();
  // A CJK path of more than 300 bytes: once read in 259-byte pieces.
  std::string longName;
  while (longName.size() < 300) longName += "影片";
  // Each 影片 is 6 UTF-8 bytes, so the loop stops at 300 bytes. A 240-byte folder and a 90-byte name
  // then put the whole path past 300.
  const std::string longPath = temp.Write(longName.substr(0, 240) + "/" + longName.substr(0, 90) + ".mpg", "x").string();
  ASSERT_GT(longPath.size(), 300u);
  const std::string cjk = temp.Write("电影.avi", "x").string();
  // The same path in GB18030, to show that the reader turns such a line back into the UTF-8 path.
  const std::string gbLine = *platform::Utf8ToGb18030(cjk);
  std::filesystem::create_directories(temp / "folder");

  struct Case {
    const char* what;
    std::string line;
    bool kept;
  } cases[] = {
      {"LF", a + "\n", true},
      {"CRLF and trailing blanks", a + " \t\r\n", true},
      {"missing file", (temp / "missing.mpg").string() + "\n", false},
      {"folder", (temp / "folder").string() + "\n", false},
      {"empty line", "\n", false},
      {"blank line", "   \r\n", false},
      {"300-byte path", longPath + "\n", true},
      {"GB18030 line", gbLine + "\r\n", true},
      {"overlong line", std::string(varnplayer::kMaxPlaylistLine + 1, 'a') + "\n", false},
      {"last line without LF", a, true},
  };
  // Each case writes one.vpl afresh with a single line and checks whether that line survives. The
  // overlong case is kMaxPlaylistLine + 1 bytes, one past the longest line taken.
  for (const Case& c : cases) {
    const auto list = temp.Write("one.vpl", c.line);
    const auto read = ReadPlaylist(list.string());
    EXPECT_EQ(read.size(), c.kept ? 1u : 0u) << c.what;
  }
  EXPECT_EQ(ReadPlaylist(temp.Write("gb.vpl", gbLine + "\n").string()), std::vector<std::string>{cjk});
  EXPECT_EQ(ReadPlaylist(temp.Write("long.vpl", longPath + "\n").string()), std::vector<std::string>{longPath});
  // A playlist that does not exist reads as empty.
  EXPECT_TRUE(ReadPlaylist((temp / "none.vpl").string()).empty());
}

TEST(Playlist, WriterReplacesOnlyAfterACompleteWrite) {
  TempFolder temp;
  const auto target = temp / "list.vpl";
  // The entry holding a line break is skipped, and the other two are written with LF endings.
  const auto result = WritePlaylist(target.string(), {"/m/a.mpg", "/m/line\nbreak.mpg", "/m/影片.avi"});
  EXPECT_TRUE(result.written);
  EXPECT_EQ(result.skipped, 1);
  EXPECT_EQ(Slurp(target), "/m/a.mpg\n/m/影片.avi\n");

  // A playlist that cannot be replaced (here a folder of that name) stays as it was, and
  // no temporary file is left behind.
  std::filesystem::create_directories(temp / "taken.vpl");
  // A folder in the target's place makes the write fail.
  EXPECT_FALSE(WritePlaylist((temp / "taken.vpl").string(), {"/m/new.mpg"}).written);
  EXPECT_TRUE(std::filesystem::is_directory(temp / "taken.vpl"));
  int left = 0;
  // Counts the names starting with "taken.vpl." in the folder; any such file would be left over
  // from the failed write.
  for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
    left += entry.path().filename().string().rfind("taken.vpl.", 0) == 0 ? 1 : 0;
  EXPECT_EQ(left, 0);
  EXPECT_FALSE(WritePlaylist((temp / "missing" / "a.vpl").string(), {"/m/new.mpg"}).written);

  // A folder that cannot be written keeps the old playlist whole (not checkable as root).
  const auto locked = temp / "locked";
  std::filesystem::create_directories(locked);
  std::ofstream(locked / "old.vpl") << "/m/old.mpg\n";
  ::chmod(locked.c_str(), 0555);
  // Run as root, the folder stays writable, so the check runs only when access reports it is not
  // writable.
  if (::access(locked.c_str(), W_OK) != 0) {
    EXPECT_FALSE(WritePlaylist((locked / "old.vpl").string(), {"/m/new.mpg"}).written);
    EXPECT_EQ(Slurp(locked / "old.vpl"), "/m/old.mpg\n");
  }
  ::chmod(locked.c_str(), 0755);
}

// A save removes what a killed save of the list left beside it and none of the user's files of
// similar names; a linked list is written through its link and keeps its mode.
TEST(Playlist, WriterRemovesLeftoversOfAKilledSaveAndWritesThroughALink) {
  TempFolder temp;
  const auto real = temp / "real.vpl", link = temp / "list.vpl";
  std::ofstream(real) << "/m/old.mpg\n";
  ::chmod(real.c_str(), 0600);
  // The link's target is relative: real.vpl in the same folder.
  std::filesystem::create_symlink("real.vpl", link);
  // The leftovers are planted beside the real file, where the save ends up, and LeftoverFaults
  // returns an empty string when it finds nothing wrong.
  const test_support::LeftoverScene scene = test_support::PlantLeftovers(real);
  ASSERT_TRUE(WritePlaylist(link.string(), {"/m/new.mpg"}).written);
  EXPECT_EQ(test_support::LeftoverFaults(scene), "");
  // The link itself is not replaced by a regular file; the new text lands in real.vpl, which keeps
  // its 0600 mode.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Slurp(real), "/m/new.mpg\n");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Playlist, ExtensionTestIgnoresCase) {
  // Only a final ".vpl" in any case counts; a bare name vpl, or .vpl followed by another
  // extension, does not.
  EXPECT_TRUE(varnplayer::IsPlaylistFile("/a/B.VPL"));
  EXPECT_TRUE(varnplayer::IsPlaylistFile("/a/b.vpl"));
  EXPECT_FALSE(varnplayer::IsPlaylistFile("/a/vpl"));
  EXPECT_FALSE(varnplayer::IsPlaylistFile("/a/b.vpl.mpg"));
}

}  // namespace
