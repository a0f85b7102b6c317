// MPEG audio file tools: header values, the search for a pair of frames, ID3v1 tags and
// the formatter, on generated frame sequences and on files from the command-line encoders.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ripper/core/id3_genres.h"
#include "ripper/core/mpg_tools.h"
#include "ripper/core/mpeg_formatter.h"
#include "ripper/core/mpeg_header.h"

namespace ripper {
namespace {

namespace fs = std::filesystem;

// The fixture folder comes from the MORVANE_FIXTURES environment variable, and these files sit in
// its ripper subfolder.
std::string Fixture(const char* name) {
  return std::string(std::getenv("MORVANE_FIXTURES")) + "/ripper/" + name;
}

// Header bits: version (00 2.5, 10 2.0, 11 1.0), layer (01 III, 10 II, 11 I).
uint32_t Header(int versionBits, int layerBits, int bitRateIndex, int rateIndex, bool padding = false,
                int mode = 0, bool noCrc = true, bool copyright = false, bool original = false) {
  // The top 11 bits are the frame sync, each field then sits at its header position, and bit 16 is
  // set when the frame has no CRC; Header(3, 1, 9, 0) gives 0xFFFB9000.
  return 0xFFE00000u | versionBits << 19 | layerBits << 17 | (noCrc ? 1u : 0u) << 16 |
         bitRateIndex << 12 | rateIndex << 10 | (padding ? 1u : 0u) << 9 | mode << 6 |
         (copyright ? 1u : 0u) << 3 | (original ? 1u : 0u) << 2;
}

// Expected results: version 1, 2 or 3 for MPEG 1.0, 2.0 or 2.5, layer 1 to 3 with 0 for reserved
// bits, and 0 for a rate or bit rate the tables lack.
struct HeaderCase {
  const char* name;
  uint32_t value;
  int version, layer, sampleRate, bitRate, frameLength;
};

// Every frame length here is 144000 × bit rate / sample rate, rounded down, plus the padding byte,
// for all layers and versions: 128k at 44100 gives 417, 384k at 48 kHz padded gives 1152 + 1 =
// 1153, and free format keeps only the padding byte.
const HeaderCase kHeaders[] = {
    {"1.0 III 128k 44.1", Header(3, 1, 9, 0), 1, 3, 44100, 128, 417},
    {"2.0 III 8k 22.05", Header(2, 1, 1, 0), 2, 3, 22050, 8, 52},
    {"2.0 III index 7", Header(2, 1, 7, 0), 2, 3, 22050, 56, 365},
    {"2.0 III index 5", Header(2, 1, 5, 1), 2, 3, 24000, 64, 384},
    {"2.5 III 320k 8k", Header(0, 1, 14, 2), 3, 3, 8000, 320, 5760},
    {"2.5 III 11.025", Header(0, 1, 9, 0), 3, 3, 11025, 128, 1671},
    {"1.0 I 448k 32k", Header(3, 3, 14, 2), 1, 1, 32000, 448, 2016},
    {"2.0 I 32k 16k", Header(2, 3, 1, 2), 2, 1, 16000, 32, 288},
    {"1.0 II 384k 48k padded", Header(3, 2, 14, 1, true), 1, 2, 48000, 384, 1153},
    {"2.0 II 160k 24k", Header(2, 2, 9, 1), 2, 2, 24000, 160, 960},
    {"free format", Header(3, 1, 0, 0, true), 1, 3, 44100, 0, 1},
    {"layer bits 00", Header(3, 0, 9, 0), 1, 0, 44100, 0, 0},
    {"reserved rate", Header(3, 1, 9, 3), 1, 3, 0, 128, 0},
};

TEST(MpegHeader, FieldsFollowTheToolsTables) {
  for (const auto& c : kHeaders) {
    SCOPED_TRACE(c.name);
    // The expected Duration treats the second argument as a length in bytes, taken as bits over
    // the bit rate: 1000000 × 8 / 128000 = 62.
    const auto h = DecodeMpegHeader(c.value, 1000000);
    EXPECT_EQ(h.Version, c.version);
    EXPECT_EQ(h.Layer, c.layer);
    EXPECT_EQ(h.SampleRate, c.sampleRate);
    EXPECT_EQ(h.BitRate, c.bitRate);
    EXPECT_EQ(h.FrameLength, c.frameLength);
    EXPECT_EQ(h.Duration, c.bitRate ? 8000000 / (c.bitRate * 1000) : 0);
  }
}

TEST(MpegHeader, FlagBitsAndValuesThatAreNoHeader) {
  const auto h = DecodeMpegHeader(Header(3, 1, 9, 0, false, 2, false, true, true), 0);
  EXPECT_EQ(h.Mode, 2);
  EXPECT_FALSE(h.ErrorProtection);
  EXPECT_TRUE(h.Copyright);
  EXPECT_TRUE(h.Original);
  // A value without the sync, one with only 10 of the 11 sync bits, and one with the reserved
  // version bits 01 all decode to zeros.
  for (uint32_t value : {0x12345678u, 0xFFC00000u | (3u << 19), Header(1, 1, 9, 0)}) {
    const auto none = DecodeMpegHeader(value, 1000);
    EXPECT_EQ(none.Version, 0);
    EXPECT_EQ(none.BitRate, 0);
    EXPECT_EQ(none.SampleRate, 0);
  }
}

TEST(MpegHeader, TextsAndGenres) {
  EXPECT_STREQ(MpegVersionText(3), "2.5");
  EXPECT_STREQ(MpegLayerText(1), "I");
  EXPECT_STREQ(MpegModeText(3), "Single-Channel");
  EXPECT_STREQ(Id3GenreName(0), "Blues");
  EXPECT_STREQ(Id3GenreName(40), "AlternRock");
  EXPECT_STREQ(Id3GenreName(62), "Pop/Funk");
  EXPECT_STREQ(Id3GenreName(67), "Psychadelic");
  EXPECT_STREQ(Id3GenreName(79), "Hard Rock");
  // Genre names cover 0 to 79; 80 and above come back as Unknown.
  EXPECT_STREQ(Id3GenreName(80), "Unknown");
  EXPECT_STREQ(Id3GenreName(255), "Unknown");
}

// Each test gets a temporary folder named after the process id and the test, created in SetUp and
// deleted with all its contents in TearDown.
class MpegFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("mpgtools_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  // Each frame is its header in big-endian order followed by zeros up to frameLength, so the next
  // header sits exactly where the previous frame's length points.
  static void AppendFrames(std::vector<uint8_t>& out, uint32_t header, int frameLength, int count) {
    for (int i = 0; i < count; ++i) {
      const std::size_t at = out.size();
      out.resize(at + frameLength, 0);
      for (int b = 0; b < 4; ++b) out[at + b] = static_cast<uint8_t>(header >> (24 - 8 * b));
    }
  }
  // Tests that change a file work on this copy, so the shared fixture stays as it is.
  std::string Copy(const char* fixture) {
    const auto path = folder_ / fixture;
    fs::copy_file(Fixture(fixture), path);
    return path.string();
  }

  fs::path folder_;
};

TEST_F(MpegFile, FindsAPairOfFramesOfEveryVersionAndLayer) {
  for (const auto& c : kHeaders) {
    // Rows with no bit rate, rate or layer give no usable frame length, so no pair of frames could
    // be found for them.
    if (c.bitRate == 0 || c.sampleRate == 0 || c.layer == 0) continue;
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(37, 0x11);  // leading junk
    AppendFrames(bytes, c.value, c.frameLength, 3);
    TMPEGAudio audio;
    ASSERT_EQ(audio.OpenFile(Write("frames.mp3", bytes)), 0);
    EXPECT_TRUE(audio.IsValid());
    // The 37 junk bytes before the first frame are skipped, while FileLength still counts them.
    EXPECT_EQ(audio.HeaderPosition(), 37);
    EXPECT_EQ(audio.Data().Version, c.version);
    EXPECT_EQ(audio.Data().Layer, c.layer);
    EXPECT_EQ(audio.Data().BitRate, c.bitRate);
    EXPECT_EQ(audio.Data().FileLength, static_cast<int64_t>(bytes.size()));
  }
}

TEST_F(MpegFile, ALoneHeaderOrFreeFormatIsNotValid) {
  std::vector<uint8_t> lone;
  // One real frame followed by filler has no second header where its length points; free-format
  // frames decode to a length of 1, so their neighbours never line up either.
  AppendFrames(lone, Header(3, 1, 9, 0), 417, 1);
  lone.resize(2000, 0x22);
  std::vector<uint8_t> free;
  AppendFrames(free, Header(3, 1, 0, 0), 400, 4);
  for (const auto& [name, bytes] : {std::pair{"lone.mp3", lone}, std::pair{"free.mp3", free}}) {
    SCOPED_TRACE(name);
    TMPEGAudio audio;
    ASSERT_EQ(audio.OpenFile(Write(name, bytes)), 0);
    EXPECT_FALSE(audio.IsValid());
    EXPECT_EQ(audio.Data().BitRate, 0);
    // Without a valid pair the title stays [notag], while a valid untagged file gets its file name
    // instead (lame128.mp3 below).
    EXPECT_EQ(audio.Data().Title, "[notag]");
    EXPECT_EQ(audio.Data().FileLength, static_cast<int64_t>(bytes.size()));
  }
}

TEST_F(MpegFile, FilesFromTheCommandLineEncoders) {
  struct Case { const char* file; int version, layer, rate, bitRate, mode; };
  for (const Case c : {Case{"lame128.mp3", 1, 3, 44100, 128, 1}, Case{"lame_tagged.mp3", 2, 3, 22050, 64, 3},
                       Case{"twolame.mp2", 1, 2, 44100, 192, 0}}) {
    SCOPED_TRACE(c.file);
    TMPEGAudio audio;
    ASSERT_EQ(audio.OpenFile(Fixture(c.file)), 0);
    ASSERT_TRUE(audio.IsValid());
    EXPECT_EQ(audio.Data().Version, c.version);
    EXPECT_EQ(audio.Data().Layer, c.layer);
    EXPECT_EQ(audio.Data().SampleRate, c.rate);
    EXPECT_EQ(audio.Data().BitRate, c.bitRate);
    EXPECT_EQ(audio.Data().Mode, c.mode);
    // Duration counts the whole file, tag included, as bits over the bit rate.
    EXPECT_EQ(audio.Data().Duration, fs::file_size(Fixture(c.file)) * 8 / (c.bitRate * 1000));
    EXPECT_EQ(audio.VolumeLabel(), "");
  }
  TMPEGAudio untagged;
  untagged.OpenFile(Fixture("lame128.mp3"));
  // BAD marks a file with no ID3v1 tag at its end.
  EXPECT_EQ(untagged.Data().Header, "BAD");
  EXPECT_EQ(untagged.Data().Title, "lame128.mp3");
  EXPECT_EQ(untagged.Data().Artist, "[notag]");
  TMPEGAudio tagged;
  tagged.OpenFile(Fixture("lame_tagged.mp3"));
  EXPECT_EQ(tagged.Data().Header, "TAG");
  EXPECT_EQ(tagged.Data().Title, "Tone Title");
  EXPECT_EQ(tagged.Data().Artist, "Tone Artist");
  EXPECT_EQ(tagged.Data().Album, "Album");
  EXPECT_EQ(tagged.Data().Year, "2001");
  EXPECT_EQ(tagged.Data().Comment, "comment");
  EXPECT_EQ(tagged.Data().Track, 7);
  EXPECT_EQ(tagged.GenreText(), "Rock");
}

TEST_F(MpegFile, SmallFilesAndTheTagBoundary) {
  // Two 52-byte frames after "TAG": 128 bytes in all is never tagged, 129 bytes is.
  auto make = [](std::size_t lead) {
    // Layout: lead zero bytes, then TAG and a zero, two 52-byte frames, and zeros up to lead +
    // 128, so the last 128 bytes begin with TAG in both files.
    std::vector<uint8_t> bytes(lead + 4, 0);
    std::memcpy(bytes.data() + lead, "TAG", 3);
    AppendFrames(bytes, Header(2, 1, 1, 0), 52, 2);
    bytes.resize(lead + 128, 0);
    return bytes;
  };
  TMPEGAudio exact;
  exact.OpenFile(Write("128.mp3", make(0)));
  EXPECT_TRUE(exact.IsValid());
  EXPECT_EQ(exact.Data().Header, "BAD");
  EXPECT_EQ(exact.Data().Title, "[notag]");
  TMPEGAudio longer;
  longer.OpenFile(Write("129.mp3", make(1)));
  EXPECT_TRUE(longer.IsValid());
  EXPECT_EQ(longer.Data().Header, "TAG");

  TMPEGAudio five;
  five.OpenFile(Write("five.mp3", {0xFF, 0xFB, 0x90, 0x00, 0x00}));
  EXPECT_FALSE(five.IsValid());
  // Five bytes are too short to read at all: even FileLength and FileDate stay 0.
  EXPECT_EQ(five.Data().FileLength, 0);
  EXPECT_EQ(five.FileDate(), 0);

  TMPEGAudio missing;
  EXPECT_EQ(missing.OpenFile((folder_ / "a-rather-long-missing-file-name.mp3").string()), 0);
  // The title becomes [not found: plus the file name, cut to 30 characters in all: 12 of prefix
  // and 18 of name.
  EXPECT_EQ(missing.Data().Title, "[not found: a-rather-long-miss");
  EXPECT_EQ(missing.WriteTag(), -1);
  EXPECT_EQ(missing.RemoveTag(), -1);
}

TEST_F(MpegFile, TagRoundTripKeepsOneTag) {
  const std::string path = Copy("lame128.mp3");
  const auto plain = fs::file_size(path);
  TMPEGAudio audio;
  audio.OpenFile(path);
  audio.SetTitle("Title");
  audio.SetArtist(std::string(31, 'a'));
  audio.SetAlbum("Album");
  audio.SetYear("19991");
  audio.SetComment("Comment");
  audio.SetGenre(80);
  audio.SetTrack(3);
  // Setters cut each text to its field: 31 a's become 30, and the year 19991 is kept as 1999.
  EXPECT_EQ(audio.Data().Artist.size(), 30u);
  ASSERT_EQ(audio.WriteTag(), 0);
  EXPECT_EQ(fs::file_size(path), plain + 128);
  audio.SetTitle("Second");
  // A second write replaces the tag rather than appending another, so the size stays plain + 128.
  ASSERT_EQ(audio.WriteTag(), 0);
  EXPECT_EQ(fs::file_size(path), plain + 128);

  TMPEGAudio reread;
  reread.OpenFile(path);
  EXPECT_EQ(reread.Data().Header, "TAG");
  EXPECT_EQ(reread.Data().Title, "Second");
  EXPECT_EQ(reread.Data().Artist, std::string(30, 'a'));
  EXPECT_EQ(reread.Data().Album, "Album");
  EXPECT_EQ(reread.Data().Year, "1999");
  EXPECT_EQ(reread.Data().Comment, "Comment");
  EXPECT_EQ(reread.Data().Track, 3);
  // Genre 80 has no name and reads back as Unknown.
  EXPECT_EQ(reread.GenreText(), "Unknown");
  EXPECT_TRUE(reread.IsValid());

  ASSERT_EQ(reread.RemoveTag(), 0);
  EXPECT_EQ(fs::file_size(path), plain);
  EXPECT_EQ(reread.Data().Header, "BAD");
  ASSERT_EQ(reread.RemoveTag(), 0);  // nothing to remove
  EXPECT_EQ(fs::file_size(path), plain);
}

TEST_F(MpegFile, LegacyTagTextIsReadAsGb18030) {
  const std::string path = Copy("lame128.mp3");
  std::vector<uint8_t> tag(128, 0);
  std::memcpy(tag.data(), "TAG", 3);
  const uint8_t title[] = {0xD6, 0xD0, 0xCE, 0xC4, ' ', ' '};  // two characters, then blanks
  std::memcpy(tag.data() + 3, title, sizeof title);
  std::ofstream(path, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(tag.data()), 128);
  TMPEGAudio audio;
  audio.OpenFile(path);
  // Trailing blanks are dropped and the two legacy characters come back as six bytes of UTF-8.
  EXPECT_EQ(audio.Data().Title, "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST_F(MpegFile, LegacyTagTextLongerAsUtf8IsRewrittenWithoutASplitCharacter) {
  // "a" and 14 two-byte characters fill 29 bytes; as UTF-8 they take 43, more than a field.
  const std::string path = Copy("lame128.mp3");
  std::vector<uint8_t> tag(128, 0);
  std::memcpy(tag.data(), "TAG", 3);
  tag[3] = 'a';
  for (int i = 0; i < 14; ++i) {
    tag[4 + 2 * i] = 0xD6;  // 中
    tag[5 + 2 * i] = 0xD0;
  }
  const uint8_t year[] = {0xB6, 0xFE, 0xC1, 0xE3};  // 二零: 4 bytes, 6 as UTF-8
  std::memcpy(tag.data() + 93, year, sizeof year);
  std::ofstream(path, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(tag.data()), 128);
  std::string chinese;
  for (int i = 0; i < 9; ++i) chinese += "\xE4\xB8\xAD";

  TMPEGAudio audio;
  audio.OpenFile(path);
  ASSERT_EQ(audio.Data().Header, "TAG");
  ASSERT_EQ(audio.Data().Title.size(), 43u);
  // The rewritten fields hold UTF-8 cut at whole characters: the title keeps 1 + 9 × 3 = 28 bytes,
  // since a tenth character would make 31, over the 30-byte field, and the 4-byte year keeps one
  // 3-byte character, as a second would need 6.
  ASSERT_EQ(audio.WriteTag(), 0);
  TMPEGAudio reread;
  reread.OpenFile(path);
  EXPECT_EQ(reread.Data().Title, "a" + chinese);  // whole characters only
  EXPECT_EQ(reread.Data().Year, std::string("\xE4\xBA\x8C\0", 4));  // 二, then the slot's zero
}

TEST_F(MpegFile, FormatterItems) {
  TMPEGAudio audio;
  audio.OpenFile(Fixture("lame_tagged.mp3"));
  EXPECT_EQ(audio.FormattedText(), "");  // no format string, no text
  struct Case { const char* format; std::string text; };
  const Case cases[] = {
      {"%T,T,4%|%A,R,13,.%", "Tone|..Tone Artist"},
      {"%TR,R,3,0%-%G%-%GNR%", "007-Rock- 17"},
      {"%V% %LY% %M%", "2.0 III Single-Channel"},
      {"%BR%k %SR%", " 64k 22050"},
      {"%65%%NL%%#%x", "A\nx"},
      {"%nonsense%", "%nonsense%"},
      {"%VD,L,1%%EP*%", "Yes*"},
      {"%T", kFormatItemError},
  };
  // Items are %name% with optional alignment, width and fill after commas: %A,R,13,.% right-aligns
  // the 11-character artist in 13 with dots, %TR,R,3,0% turns track 7 into 007, %65% yields the
  // character with code 65, an unknown name stays as written and an unclosed item makes the whole
  // text kFormatItemError.
  for (const auto& c : cases) {
    audio.SetFormatString(c.format);
    EXPECT_EQ(audio.FormattedText(), c.text) << c.format;
  }
  // Digits are grouped by threes with commas and right-aligned to the width: the 9 characters of
  // 1,234,567 get 3 leading blanks.
  EXPECT_EQ(GroupedNumber(1234567, 12), "   1,234,567");
}

}  // namespace
}  // namespace ripper
