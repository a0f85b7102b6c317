/*
 * Decodes MPEG audio fixtures with libmpg123 and with our decoder. It checks that both give the
 * same rate, channel count and sample count, and that their outputs agree to at least 100 dB
 * overall and 90 dB in the worst block of 1152 sample frames. Two parameterised suites cover files
 * of many rates, modes and layers, and a music-like signal at common encoder settings. A third
 * test repeats the comparison at half and quarter output rate.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/mpeg/tests/reference_decoder.h"

using namespace vplayer::mpeg_testing;

namespace {
// When MORVANE_FIXTURES is unset the working directory is used, so "x.mp3" becomes "./mpeg/x.mp3".
std::string Fixture(const std::string& name) {
  const char* dir = std::getenv("MORVANE_FIXTURES");
  return std::string(dir ? dir : ".") + "/mpeg/" + name;
}

class ReferenceCompare : public ::testing::TestWithParam<const char*> {};

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// becomes '_': "l3_44100_128_joint.mp3" gives "l3_44100_128_joint_mp3", and
// "../mpeg-writer/intensity_stereo.mp3" gives "___mpeg_writer_intensity_stereo_mp3".
std::string FileTestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}
}  // namespace

TEST_P(ReferenceCompare, MatchesReferenceDecoder) {
  const auto bytes = ReadFileBytes(Fixture(GetParam()));
  // An empty result means the fixture could not be read; without this check it would only show up
  // as a decode failure.
  ASSERT_FALSE(bytes.empty()) << GetParam();
  Pcm reference, ours;
  ASSERT_TRUE(DecodeWithReference(bytes, &reference));
  ASSERT_TRUE(DecodeWithOurs(bytes, &ours));
  EXPECT_EQ(ours.rate, reference.rate);
  EXPECT_EQ(ours.channels, reference.channels);
  // The same frames: no tag frame played, no tail after the last frame.
  EXPECT_EQ(ours.samples.size(), reference.samples.size());
  const SnrReport snr = CompareSnr(reference, ours);
  // More sample frames than the sample rate, so over one second of audio took part in the
  // comparison.
  EXPECT_GT(snr.comparedFrames, static_cast<size_t>(reference.rate));
  EXPECT_GE(snr.overallDb, 100.0) << GetParam();
  EXPECT_GE(snr.worstBlockDb, 90.0) << GetParam() << " block " << snr.worstBlock;
}

INSTANTIATE_TEST_SUITE_P(
    LameAndTwolameFiles, ReferenceCompare,
    ::testing::Values("l3_44100_128_joint.mp3", "l3_44100_160_stereo.mp3", "l3_48000_192_dual.mp3",
                      "l3_32000_96_forcedms.mp3", "l3_44100_64_mono.mp3", "l3_44100_128_crc.mp3",
                      "l3_48000_320.mp3", "l3_44100_vbr.mp3", "l3_22050_64.mp3", "l3_24000_48_stereo.mp3",
                      "l3_16000_32.mp3", "l3_22050_32_mono.mp3", "l3_11025_32_crc.mp3", "l3_12000_24.mp3",
                      "l3_8000_16.mp3", "l3_22050_vbr.mp3", "l2_44100_128_tablea.mp2", "l2_44100_192_tableb.mp2",
                      "l2_48000_64_tablec.mp2", "l2_32000_64_tabled.mp2", "l2_22050_96_lsf.mp2",
                      "l2_48000_256_crc_joint.mp2", "l2_44100_96_mono.mp2"),
    FileTestName);

// A music-like signal through the encoder settings people use.
INSTANTIATE_TEST_SUITE_P(
    MusicAtEncoderSettings, ReferenceCompare,
    ::testing::Values("music_v0.mp3", "music_v2.mp3", "music_v9.mp3", "music_320_stereo.mp3", "music_320_joint.mp3",
                      "music_32000_v2.mp3", "music_22050_v2.mp3", "../mpeg-writer/intensity_stereo.mp3"),
    FileTestName);

TEST(ReferenceCompareReducedRate, HalfAndQuarterRateMatchTheReferenceDownSampling) {
  // The reference has no output rates below 8 kHz, hence no quarter rate of 22.05 kHz.
  const std::pair<const char*, int> cases[] = {{"l3_44100_128_joint.mp3", 1}, {"l3_44100_128_joint.mp3", 2},
                                               {"l3_22050_64.mp3", 1}, {"l2_44100_192_tableb.mp2", 1},
                                               {"l2_44100_192_tableb.mp2", 2}};
  // shift goes to libmpg123 as its down-sample setting and to our decoder as rateShift: 1 for half
  // rate, 2 for quarter rate. Our channel setting stays 0.
  for (const auto& [file, shift] : cases) {
    const auto bytes = ReadFileBytes(Fixture(file));
    {
      Pcm reference, ours;
      ASSERT_TRUE(DecodeWithReference(bytes, &reference, nullptr, shift)) << file;
      ASSERT_TRUE(DecodeWithOurs(bytes, &ours, shift, 0)) << file;
      EXPECT_EQ(ours.rate, reference.rate) << file;
      EXPECT_EQ(ours.samples.size(), reference.samples.size()) << file << " shift " << shift;
      const SnrReport snr = CompareSnr(reference, ours);
      EXPECT_GT(snr.comparedFrames, static_cast<size_t>(reference.rate)) << file;
      EXPECT_GE(snr.overallDb, 100.0) << file << " shift " << shift;
      EXPECT_GE(snr.worstBlockDb, 90.0) << file << " shift " << shift;
    }
  }
}
