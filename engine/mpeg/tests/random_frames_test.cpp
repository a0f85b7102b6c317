/*
 * Generates random MPEG audio streams with the test frame writer for many layer, version and
 * channel-mode combinations. It decodes each stream with libmpg123 and with our decoder, and
 * requires the two outputs to agree in signal-to-noise ratio. Each configuration runs six seeds of
 * 30 frames, and every failure message names the configuration and the seed that reproduce it.
 */
#include <gtest/gtest.h>

#include "engine/mpeg/tests/reference_decoder.h"
#include "engine/mpeg/tests/support/frame_writer.h"

using namespace vplayer::mpeg_testing;

namespace {

// version, layer and mode are the header indices MakeHeader takes: version 0 is MPEG-1, 1 MPEG-2
// and 2 MPEG-2.5; layer 0 is Layer I; mode 0 is stereo, 1 joint, 2 dual and 3 mono.
// intensityInEveryFrame forces intensity stereo on in each joint-stereo frame.
struct Config {
  const char* name;
  int version, layer, rateIndex, mode;
  bool intensityInEveryFrame = false;
};

class RandomFrames : public ::testing::TestWithParam<Config> {};

}  // namespace

TEST_P(RandomFrames, MatchReferenceDecoder) {
  const Config c = GetParam();
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    RandomStreamOptions o;
    o.version = c.version;
    o.layer = c.layer;
    o.sampleRateIndex = c.rateIndex;
    o.mode = c.mode;
    o.frames = 30;
    o.seed = seed;
    o.intensityInEveryFrame = c.intensityInEveryFrame;
    const auto bytes = WriteRandomStream(o);
    Pcm reference, ours;
    ASSERT_TRUE(DecodeWithReference(bytes, &reference)) << c.name << " seed " << seed;
    ASSERT_TRUE(DecodeWithOurs(bytes, &ours)) << c.name << " seed " << seed;
    ASSERT_EQ(ours.channels, reference.channels);
    const SnrReport snr = CompareSnr(reference, ours);
    EXPECT_GE(snr.comparedFrames, 20u * 384u) << c.name << " seed " << seed;
    EXPECT_GE(snr.overallDb, 100.0) << c.name << " seed " << seed;
    EXPECT_GE(snr.worstBlockDb, 90.0) << c.name << " seed " << seed << " block " << snr.worstBlock;
  }
}

// Each instance is named after its configuration, e.g.
// AllLayersAndStereoTools/RandomFrames.MatchReferenceDecoder/layer3_joint.
INSTANTIATE_TEST_SUITE_P(
    AllLayersAndStereoTools, RandomFrames,
    ::testing::Values(Config{"layer1_joint", 0, 0, 0, 1}, Config{"layer1_stereo", 0, 0, 1, 0},
                      Config{"layer1_mono", 0, 0, 2, 3}, Config{"layer1_lsf", 1, 0, 0, 1},
                      Config{"layer2_joint", 0, 1, 0, 1}, Config{"layer2_dual", 0, 1, 1, 2},
                      Config{"layer2_lsf_joint", 1, 1, 2, 1}, Config{"layer3_joint", 0, 2, 0, 1},
                      Config{"layer3_joint_48k", 0, 2, 1, 1}, Config{"layer3_stereo", 0, 2, 2, 0},
                      Config{"layer3_mono", 0, 2, 0, 3}, Config{"layer3_lsf_joint", 1, 2, 0, 1},
                      Config{"layer3_lsf_mono", 1, 2, 2, 3}, Config{"layer3_mpeg25_joint", 2, 2, 1, 1},
                      Config{"layer3_intensity", 0, 2, 0, 1, true}, Config{"layer3_lsf_intensity", 1, 2, 0, 1, true}),
    [](const ::testing::TestParamInfo<Config>& info) { return std::string(info.param.name); });
