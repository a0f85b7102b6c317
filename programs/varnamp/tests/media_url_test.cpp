/*
 * Checks the media-address helpers: how a path or address is stored and stripped back, how typed
 * address text is trimmed, and how a path on disk is classified as folder, playlist or media file.
 */
#include "programs/varnamp/core/media_url.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace {
using namespace varnamp;

TEST(MediaUrlTest, StoredFormTable) {
  struct Case {
    std::string input, stored, local;
  };
  const std::vector<Case> cases = {
      {"/music/a.mp3", "file:///music/a.mp3", "/music/a.mp3"},
      {"http://h/a.mp3", "http://h/a.mp3", "http://h/a.mp3"},
      {"HTTPS://h/a.mp3", "HTTPS://h/a.mp3", "HTTPS://h/a.mp3"},
      {"rtp://239.0.0.1:5004", "rtp://239.0.0.1:5004", "rtp://239.0.0.1:5004"},
      {"cda://D,3", "cda://D,3", "cda://D,3"},
      {"file:///music/b.mp3", "file:///music/b.mp3", "/music/b.mp3"},
      {"ftp://h/a.mp3", "file://ftp://h/a.mp3", "ftp://h/a.mp3"},  // not a stream scheme
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeMediaUrl(c.input), c.stored) << c.input;
    EXPECT_EQ(StripMediaPrefix(MakeMediaUrl(c.input)), c.local) << c.input;
  }
}

// Text made only of blanks is refused, and accepted text loses surrounding spaces, tabs and line
// ends.
TEST(MediaUrlTest, AddUrlRefusesEmptyText) {
  EXPECT_FALSE(AcceptedUrlText(""));
  EXPECT_FALSE(AcceptedUrlText("  \t "));
  EXPECT_EQ(AcceptedUrlText("  http://h/a.mp3 \r\n"), "http://h/a.mp3");
}

// The playlist test is on the extension without regard to case, so "LIST.M3U" is a playlist while
// a file named "m3u" is media; a path that does not exist and the /dev/null device both fail.
TEST(MediaUrlTest, PathKinds) {
  test_support::TempFolder folder;
  std::ofstream(folder / "LIST.M3U") << "#EXTM3U\n";
  std::ofstream(folder / "song.mp3") << "x";
  std::ofstream(folder / "m3u") << "x";
  int kind = 0;
  EXPECT_TRUE(GetPathKind(folder.Path().string(), &kind));
  EXPECT_EQ(kind, kPathFolder);
  EXPECT_TRUE(GetPathKind((folder / "LIST.M3U").string(), &kind));
  EXPECT_EQ(kind, kPathPlaylist);
  EXPECT_TRUE(GetPathKind((folder / "song.mp3").string(), &kind));
  EXPECT_EQ(kind, kPathMediaFile);
  EXPECT_TRUE(GetPathKind((folder / "m3u").string(), &kind));
  EXPECT_EQ(kind, kPathMediaFile);
  EXPECT_FALSE(GetPathKind((folder / "missing").string(), &kind));
  EXPECT_FALSE(GetPathKind("/dev/null", &kind));
}

}  // namespace
