#include "programs/varnamp/core/m3u_playlist.h"

#include <gtest/gtest.h>


#include <fstream>
#include <iterator>

#include "platform/base/tests/log_capture.h"
#include "platform/base/text_encoding.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/leftover_temporaries.h"
#include "tests/support/temp_folder.h"

namespace {
using namespace varnamp;
namespace fs = std::filesystem;

// Relative entries in the reading table resolve against this folder, so sub/b.mp3 becomes
// /lists/sub/b.mp3.
const fs::path kFolder = "/lists";

TEST(M3uTest, ReadingTable) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<PlaylistEntry> expected;
  };
  const std::string longName(400, 'x');
  const std::vector<Case> cases = {
      {"EXTINF with title", "#EXTM3U\n#EXTINF:215,Artist - Song\n/music/a.mp3\n",
       {{"Artist - Song", "file:///music/a.mp3", 215}}},
      {"EXTINF without comma", "#EXTINF:215\n/music/a.mp3\n", {{"", "file:///music/a.mp3", 215}}},
      {"EXTINF -1", "#EXTINF:-1,T\n/music/a.mp3\n", {{"T", "file:///music/a.mp3", -1}}},
      {"CRLF", "#EXTM3U\r\n#EXTINF:3,T\r\n/music/a.mp3\r\n", {{"T", "file:///music/a.mp3", 3}}},
      {"BOM", "\xEF\xBB\xBF#EXTM3U\n/music/a.mp3\n", {{"a", "file:///music/a.mp3", -1}}},
      {"relative", "sub/b.mp3\n", {{"b", "file:///lists/sub/b.mp3", -1}}},
      {"backslashes", "sub\\c.mp3\n", {{"c", "file:///lists/sub/c.mp3", -1}}},
      {"parent folder", "../music/d.mp3\n", {{"d", "file:///music/d.mp3", -1}}},
      {"stream kept", "http://h/radio/live\nRTP://239.1.1.1:5004\n",
       {{"live", "http://h/radio/live", -1}, {"239.1.1", "RTP://239.1.1.1:5004", -1}}},
      {"cd track", "cda://E,3\n#EXTINF:-1,Track\ncda://E,4\n",
       {{"CD 音轨 3", "cda://E,3", 0}, {"Track", "cda://E,4", 0}}},
      {"blank lines keep the info", "#EXTINF:9,Nine\n\n   \n/m/n.mp3\n", {{"Nine", "file:///m/n.mp3", 9}}},
      {"comment without colon does not stop reading", "/m/a.mp3\n# my list\n/m/b.mp3\n",
       {{"a", "file:///m/a.mp3", -1}, {"b", "file:///m/b.mp3", -1}}},
      {"other tags describe nothing", "#EXTINF:5,Five\n#EXTGRP:rock\n/m/a.mp3\n#EXTVLCOPT:x\n/m/b.mp3\n",
       {{"Five", "file:///m/a.mp3", 5}, {"b", "file:///m/b.mp3", -1}}},
      {"header only info", "#EXTM3U\n/m/a.mp3\n/m/b.wav\n",
       {{"a", "file:///m/a.mp3", -1}, {"b", "file:///m/b.wav", -1}}},
      {"400-character line read whole", "/m/" + longName + ".mp3\n", {{longName, "file:///m/" + longName + ".mp3", -1}}},
      {"no final line break", "/m/a.mp3", {{"a", "file:///m/a.mp3", -1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseM3u(c.text, kFolder), c.expected) << c.name;
}

// The same list converted to GB18030 parses to the same UTF-8 title and path as the UTF-8 text.
TEST(M3uTest, Gb18030TitleAndPath) {
  const std::string utf8 = "#EXTINF:60,月亮代表我的心\n/音乐/月亮.mp3\n";
  const std::optional<std::string> legacy = platform::Utf8ToGb18030(utf8);
  ASSERT_TRUE(legacy);
  EXPECT_EQ(ParseM3u(*legacy, kFolder),
            (std::vector<PlaylistEntry>{{"月亮代表我的心", "file:///音乐/月亮.mp3", 60}}));
}

// Output starts with #EXTM3U and gives each entry an EXTINF line and a path line. File URLs become
// plain paths, and line breaks in a title become spaces. An entry whose path holds a line break is
// dropped rather than split over two lines.
TEST(M3uTest, WritingKeepsUrlsAndPlantsNoEntries) {
  const std::vector<PlaylistEntry> entries = {
      {"Song", "file:///m/a.mp3", 215},
      {"Radio", "http://h/live", -1},
      {"Two\nlines\r", "file:///m/b.mp3", 3},
      {"Bad", "file:///m/c\n/etc/passwd", 1},
      {"CD", "cda://E,2", 0},
  };
  EXPECT_EQ(FormatM3u(entries),
            "#EXTM3U\n#EXTINF:215,Song\n/m/a.mp3\n#EXTINF:-1,Radio\nhttp://h/live\n"
            "#EXTINF:3,Two lines \n/m/b.mp3\n#EXTINF:0,CD\ncda://E,2\n");
}

// The round trip keeps a Chinese title, a path with a space, an https stream, a cda track and an
// unknown length, and the file starts with #EXTM3U, so it has no byte-order mark. .M3U is accepted
// in capitals, .txt is refused and not created, and a missing file loads as a result that tests
// false.
TEST(M3uTest, SaveAndLoadRoundTrip) {
  test_support::TempFolder folder;
  const std::vector<PlaylistEntry> entries = {
      {"中文 标题", (folder / "a b.mp3").string().insert(0, "file://"), 215},
      {"Radio", "https://h/live", -1},
      {"CD 音轨 5", "cda://E,5", 0},
      {"unknown", "file:///m/unknown.mp3", -1},
  };
  ASSERT_TRUE(SaveM3uFile(folder / "LIST.M3U", entries));
  std::ifstream in(folder / "LIST.M3U", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.rfind("#EXTM3U\n", 0), 0u) << "UTF-8 without a mark";
  EXPECT_EQ(LoadM3uFile(folder / "LIST.M3U"), entries);
  EXPECT_FALSE(SaveM3uFile(folder / "list.txt", entries));
  EXPECT_FALSE(fs::exists(folder / "list.txt"));
  EXPECT_FALSE(LoadM3uFile(folder / "missing.m3u"));
}

TEST(M3uTest, FailedSaveKeepsTheOldList) {
  test_support::TempFolder folder;
  const fs::path list = folder / "keep.m3u";
  ASSERT_TRUE(SaveM3uFile(list, {{"Old", "file:///m/old.mp3", 1}}));
  const auto old = LoadM3uFile(list);
  // The new list cannot be written out whole, as on a full disk.
  const std::vector<PlaylistEntry> longer(20, {"New", "file:///m/new.mp3", 2});
  // The limit caps files at 64 bytes inside the callback, so the 20-entry list cannot be written
  // whole. The save must report failure, the old list must still load, and the folder must hold
  // that one file only.
  const int saved = test_support::RunWithFileSizeLimit(64, [&] { return SaveM3uFile(list, longer) ? 1 : 0; });
  EXPECT_EQ(saved, 0) << "a failed save reported as done";
  EXPECT_EQ(LoadM3uFile(list), old);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) ++files;
  EXPECT_EQ(files, 1) << "left a temporary file";
}

// default.m3u is saved at every close: a save removes what a killed save of the list left
// beside it and none of the user's files of similar names; a linked list is written through
// its link and keeps its mode.
TEST(M3uTest, SaveRemovesLeftoversOfAKilledSaveAndWritesThroughALink) {
  test_support::TempFolder folder;
  const fs::path real = folder / "real.m3u", link = folder / "default.m3u";
  ASSERT_TRUE(SaveM3uFile(real, {{"Old", "file:///m/old.mp3", 1}}));
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real.m3u", link);
  const test_support::LeftoverScene scene = test_support::PlantLeftovers(real);
  const std::vector<PlaylistEntry> entries = {{"New", "file:///m/new.mp3", 2}};
  // The save goes through the link's name. The link must stay a link, real.m3u must hold the new
  // entry, and its owner-only read-write mode must be kept.
  ASSERT_TRUE(SaveM3uFile(link, entries));
  EXPECT_EQ(test_support::LeftoverFaults(scene), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(LoadM3uFile(real), entries);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// A folder at the target's name cannot be replaced: the save fails, the folder keeps its contents,
// and no temporary file is left next to it.
TEST(M3uTest, SaveThatCannotReplaceTheTargetReportsFailureAndLeavesNoTemporary) {
  test_support::TempFolder folder;
  fs::create_directories(folder / "busy.m3u" / "inside");
  EXPECT_FALSE(SaveM3uFile(folder / "busy.m3u", {{"New", "file:///m/new.mp3", 2}}));
  EXPECT_TRUE(fs::exists(folder / "busy.m3u" / "inside"));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) ++files;
  EXPECT_EQ(files, 1);
}

// A failed save leaves the path and the system's reason in the log, and only when asked.
TEST(M3uTest, FailedSaveLogsThePathAndTheReason) {
  test_support::TempFolder folder;
  fs::create_directories(folder / "busy.m3u" / "inside");
  const std::vector<PlaylistEntry> entries(20, {"New", "file:///m/new.mp3", 2});
  struct Case {
    std::string name;
    fs::path file;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"missing folder", folder / "gone" / "a.m3u",
       (folder / "gone" / "a.m3u").string() + ": cannot save the list: No such file or directory"},
      {"target is a folder", folder / "busy.m3u", (folder / "busy.m3u").string() + ": cannot save the list: Is a directory"},
      {"not a list name", folder / "a.txt", (folder / "a.txt").string() + ": cannot save the list: not an .m3u file"},
  };
  // Each case saves twice. Under a capture with an empty name, no text may appear. Under the
  // varnamp capture, the text must start with the error prefix and contain the path, the fixed
  // message and the system's reason.
  for (const Case& c : cases) {
    {
      LogCapture off("");
      EXPECT_FALSE(SaveM3uFile(c.file, entries)) << c.name;
      EXPECT_EQ(off.Text(), "") << c.name;
    }
    LogCapture capture("varnamp");
    EXPECT_FALSE(SaveM3uFile(c.file, entries)) << c.name;
    const std::string text = capture.Text();
    EXPECT_EQ(text.rfind("morvane[varnamp] error: ", 0), 0u) << c.name << "\n" << text;
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << "\n" << text;
  }
}

TEST(M3uTest, SaveOntoAFullDiskLogsTheWriteError) {
  test_support::TempFolder folder;
  const fs::path list = folder / "full.m3u";
  const std::vector<PlaylistEntry> longer(20, {"New", "file:///m/new.mp3", 2});
  const std::string expected = list.string() + ": cannot save the list: File too large";
  // The capture is opened inside the limited callback so it sees what that save logs; the integer
  // result carries the outcome back, with 1 meaning the path and the File too large reason were
  // both logged.
  const int logged = test_support::RunWithFileSizeLimit(64, [&] {
    LogCapture capture("varnamp");
    if (SaveM3uFile(list, longer)) return 2;
    return capture.Text().find(expected) != std::string::npos ? 1 : 0;
  });
  EXPECT_EQ(logged, 1) << "0: the log lacks the path or the reason, 2: the save succeeded";
}

}  // namespace
