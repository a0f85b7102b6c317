/*
 * Tests the pure helpers of ripper_global: time text, turning a caption into one file name
 * component, splitting a track into reads with its bar maximum, and the 44-byte WAVE header.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "programs/varnripper/core/ripper_global.h"

namespace varnripper {
namespace {

TEST(RipperGlobal, ClockText) {
  EXPECT_EQ(ClockText(3725), "01:02:05");
  EXPECT_EQ(ClockText(0), "00:00:00");
  // Hours do not wrap: 360000 s is 100 hours.
  EXPECT_EQ(ClockText(360000), "100:00:00");
}

TEST(RipperGlobal, CaptionsBecomeOneSafeComponent) {
  struct Case {
    const char* caption;
    const char* name;
  } cases[] = {
      {"曲目 1", "曲目 1"},
      {"../../etc/passwd", "_._.._etc_passwd"},
      {".hidden", "_hidden"},
      {"...And Justice", "_..And Justice"},
      {"a.b.", "a.b."},
      {"..", "Track05"},
      {".", "Track05"},
      {"a/b\\c", "a_b_c"},
      {"", "Track05"},
      {"   ", "Track05"},
      {"  Song  ", "Song"},
      {"line\nbreak", "line_break"},
      {"VRTempWave0", "_VRTempWave0"},
      {"vrtempwave12", "_vrtempwave12"},
  };
  // "Track05" is the fallback for captions that are empty, blank or only dots.
  for (const Case& c : cases) EXPECT_EQ(SafeFileComponent(c.caption, "Track05"), c.name) << c.caption;
}

TEST(RipperGlobal, LongCaptionsAreCutAtACharacter) {
  std::string caption;
  for (int i = 0; i < 100; ++i) caption += "曲";  // 3 bytes each
  const std::string name = SafeFileComponent(caption, "x");
  EXPECT_LE(name.size(), 240u);
  // 100 three-byte characters are cut to at most 240 bytes without splitting a character.
  EXPECT_EQ(name.size() % 3, 0u);
}

TEST(RipperGlobal, ReadsOf27FramesWithTheRestLast) {
  // 100 sectors are 3 reads of 27 plus the remaining 19. RipBarMaximum gives 4 for 100 but 3 for
  // 54.
  EXPECT_EQ(ReadSizes(100), (std::vector<int>{27, 27, 27, 19}));
  EXPECT_EQ(RipBarMaximum(100), 4);
  EXPECT_EQ(ReadSizes(54), (std::vector<int>{27, 27}));
  EXPECT_EQ(RipBarMaximum(54), 3);
  EXPECT_TRUE(ReadSizes(0).empty());
}

TEST(RipperGlobal, WaveHeaderFields) {
  const auto h = WaveHeader(100 * 2352);
  // Reads a little-endian 32-bit field at the given offset.
  auto le32 = [&](int at) { return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | uint32_t(h[at + 3]) << 24; };
  EXPECT_EQ(std::memcmp(h.data(), "RIFF", 4), 0);
  EXPECT_EQ(le32(4), 100u * 2352 + 36);
  EXPECT_EQ(std::memcmp(&h[8], "WAVEfmt ", 8), 0);
  EXPECT_EQ(le32(16), 16u);
  EXPECT_EQ(h[20] | h[21] << 8, 1);
  EXPECT_EQ(h[22] | h[23] << 8, 2);
  EXPECT_EQ(le32(24), 44100u);
  // The byte rate is 44100 frames times 4 bytes (2 channels × 16 bits).
  EXPECT_EQ(le32(28), 176400u);
  EXPECT_EQ(h[32] | h[33] << 8, 4);
  EXPECT_EQ(h[34] | h[35] << 8, 16);
  EXPECT_EQ(std::memcmp(&h[36], "data", 4), 0);
  EXPECT_EQ(le32(40), 100u * 2352);
}

}  // namespace
}  // namespace varnripper
