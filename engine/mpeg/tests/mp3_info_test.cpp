#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/mpeg/mp3_info.h"
#include "engine/mpeg/tests/decoder_test_util.h"

namespace fs = std::filesystem;
using namespace vplayer;

namespace {

class TempFile {
 public:
  explicit TempFile(const std::vector<char>& bytes) {
    path_ = fs::temp_directory_path() /
            ("mp3info_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++) + ".mp3");
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { fs::remove(path_); }
  const char* path() const { return path_.c_str(); }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// CBR MPEG-1 Layer III frames of 128 kbit/s at 44.1 kHz (417 bytes, no padding), filling `size` bytes.
std::vector<char> CbrFrames(size_t size) {
  std::vector<char> out(size, 0);
  for (size_t i = 0; i + 4 <= size; i += 417) {
    out[i] = static_cast<char>(0xFF);
    out[i + 1] = static_cast<char>(0xFB);
    out[i + 2] = static_cast<char>(0x90);
    out[i + 3] = static_cast<char>(0x44);
  }
  return out;
}

std::vector<char> Id3v1(const char* title, const char* artist, int track) {
  std::vector<char> tag(128, 0);
  std::memcpy(tag.data(), "TAG", 3);
  std::memcpy(tag.data() + 3, title, std::strlen(title));
  std::memcpy(tag.data() + 33, artist, std::strlen(artist));
  std::memcpy(tag.data() + 93, "1999", 4);
  std::memcpy(tag.data() + 97, "comment", 7);
  tag[97 + 29] = static_cast<char>(track);
  tag[127] = 17;
  return tag;
}

std::vector<char> Concat(std::vector<char> a, const std::vector<char>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(Mp3Info, CbrDurationFromAudioBytes) {
  TempFile f(CbrFrames(1000000));
  Mp3FileInfo info;
  ASSERT_EQ(ReadMp3Info(f.path(), &info), 1);
  EXPECT_EQ(info.durationMs, 62500u);
  EXPECT_EQ(info.flags, 0u);
}

TEST(Mp3Info, ReadsId3v1WithTrackAndSkipsId3v2) {
  std::vector<char> id3v2(10 + 300, 0);
  std::memcpy(id3v2.data(), "ID3", 3);
  id3v2[3] = 3;
  id3v2[8] = 2;   // 2 x 128
  id3v2[9] = 44;  // + 44 = 300
  const auto bytes = Concat(Concat(id3v2, CbrFrames(1000000)), Id3v1("Title", "Artist", 7));
  TempFile f(bytes);
  Mp3FileInfo info;
  ASSERT_EQ(ReadMp3Info(f.path(), &info), 1);
  EXPECT_EQ(info.flags, kMp3HasId3v1 | kMp3HasId3v2);
  EXPECT_STREQ(info.title, "Title");
  EXPECT_STREQ(info.artist, "Artist");
  EXPECT_STREQ(info.comment, "comment");
  EXPECT_EQ(std::string(info.year, 4), "1999");
  EXPECT_EQ(info.track, 7u);
  EXPECT_EQ(info.genre, 17u);
  EXPECT_EQ(info.durationMs, 62500u);  // the tags are not audio
}

// Taggers may leave an old tag behind a new one, and a version 4 tag may end in a footer; a
// 300-byte tag in front of the frames is more junk than the frame search crosses.
TEST(Mp3Info, SkipsEveryId3v2TagBeforeTheAudio) {
  const auto tag = [](char version, char flags) {
    const bool footer = flags & 0x10;
    std::vector<char> t(10 + 300 + (footer ? 10 : 0), 0);
    std::memcpy(t.data(), "ID3", 3);
    t[3] = version;
    t[5] = flags;
    t[8] = 2;
    t[9] = 44;
    if (footer) {
      const char tail[] = {'3', 'D', 'I', version, 0, flags, 0, 0, 2, 44};
      std::memcpy(t.data() + 310, tail, sizeof tail);
    }
    return t;
  };
  const struct { const char* name; std::vector<char> tags; } cases[] = {
      {"two tags", Concat(tag(3, 0), tag(3, 0))},
      {"tag with a footer", tag(4, 0x10)},
      {"three tags, one with a footer", Concat(Concat(tag(4, 0x10), tag(3, 0)), tag(4, 0))},
  };
  for (const auto& c : cases) {
    TempFile f(Concat(c.tags, CbrFrames(1000000)));
    Mp3FileInfo info;
    ASSERT_EQ(ReadMp3Info(f.path(), &info), 1) << c.name;
    EXPECT_EQ(info.flags, kMp3HasId3v2) << c.name;
    EXPECT_EQ(info.durationMs, 62500u) << c.name;
  }
}

TEST(Mp3Info, FullThirtyByteTextsStayTerminated) {
  const std::string thirty(30, 'x');
  const auto bytes = Concat(CbrFrames(20000), Id3v1(thirty.c_str(), "", 0));
  TempFile f(bytes);
  Mp3FileInfo info;
  ASSERT_EQ(ReadMp3Info(f.path(), &info), 1);
  EXPECT_EQ(std::string(info.title), thirty);
  EXPECT_EQ(info.track, 0u);
}

TEST(Mp3Info, ResynchronisesOverShortJunkOnly) {
  for (const auto& [junk, expected] : {std::pair{50, 1}, std::pair{200, 0}}) {
    const auto bytes = Concat(std::vector<char>(static_cast<size_t>(junk), 0x20), CbrFrames(20000));
    TempFile f(bytes);
    Mp3FileInfo info;
    EXPECT_EQ(ReadMp3Info(f.path(), &info), expected) << junk;
  }
}

TEST(Mp3Info, FailsOnShortOrMissingFiles) {
  TempFile shortFile(CbrFrames(417 * 5));
  Mp3FileInfo info;
  EXPECT_EQ(ReadMp3Info(shortFile.path(), &info), 0);
  EXPECT_EQ(ReadMp3Info("/nonexistent/file.mp3", &info), 0);
  EXPECT_EQ(ReadMp3Info(nullptr, &info), 0);
}

TEST(Mp3Info, DurationsOfEncodedFiles) {
  // Two seconds each: CBR MPEG-2 needs 576 samples per frame; the VBR file has a Xing frame.
  // lame writes its "Info" header where a frame without a CRC has it also when the frame has
  // one: its count gives whole seconds.
  struct Case { const char* file; uint32_t low, high; };
  for (const Case c : {Case{"l3_22050_64.mp3", 1950, 2150}, Case{"l3_8000_16.mp3", 1950, 2200},
                       Case{"l3_44100_vbr.mp3", 2000, 2000}, Case{"l2_44100_128_tablea.mp2", 1950, 2100},
                       Case{"l3_44100_128_joint.mp3", 1950, 2150}, Case{"l3_44100_128_crc.mp3", 2000, 2000},
                       Case{"l3_11025_32_crc.mp3", 2000, 2000}}) {
    Mp3FileInfo info;
    ASSERT_EQ(ReadMp3Info(vplayer::mpeg_testing::MpegFixture(c.file).c_str(), &info), 1) << c.file;
    EXPECT_GE(info.durationMs, c.low) << c.file;
    EXPECT_LE(info.durationMs, c.high) << c.file;
  }
}

TEST(Mp3Info, InfoFramesCountAndImpossibleCountsFallBackToTheEstimate) {
  // Three seconds of sound each. The constant-rate file's "Info" frame gives the time in whole
  // seconds (3.03 s of frames); counted as audio it would read about 3070 ms. A damaged frame
  // count must neither wrap into hours nor shrink to nothing: the estimate from the bit rate
  // is used instead.
  struct Case { const char* file; uint32_t low, high; };
  for (const Case c : {Case{"cbr-info.mp3", 3000, 3000}, Case{"xing-all-ones.mp3", 1500, 4500},
                       Case{"xing-too-many.mp3", 1500, 4500}, Case{"xing-too-few.mp3", 1500, 4500}}) {
    const std::string path = std::string(std::getenv("MORVANE_FIXTURES")) + "/robust/" + c.file;
    Mp3FileInfo info;
    ASSERT_EQ(ReadMp3Info(path.c_str(), &info), 1) << c.file;
    EXPECT_GE(info.durationMs, c.low) << c.file;
    EXPECT_LE(info.durationMs, c.high) << c.file;
  }
}

TEST(Mp3Info, AFifoInPlaceOfTheFileFailsAtOnce) {
  const fs::path fifo = fs::temp_directory_path() / ("mp3info_fifo_" + std::to_string(::getpid()) + ".mp3");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Mp3FileInfo info;
  EXPECT_EQ(ReadMp3Info(fifo.c_str(), &info), 0);  // no writer: opening must not wait for one
  fs::remove(fifo);
}
