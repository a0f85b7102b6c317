/*
 * Tests the equalizer helpers that turn a preamp and ten band values into one gain curve, sample
 * it into 576 per-line and 32 per-subband gains, and clamp the record's values.
 */
#include "engine/sources/mp3/mp3_equalizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vplayer::Mp3EqualizerRecord;

TEST(Mp3Equalizer, FlatSettingsGiveExactlyUnityGains) {
  const Mp3EqualizerRecord flat;
  for (float g : vplayer::EqualizerLineGains(flat)) ASSERT_EQ(g, 1.0f);
  for (float g : vplayer::EqualizerSubbandGains(flat)) ASSERT_EQ(g, 1.0f);
}

TEST(Mp3Equalizer, TheCurvePassesThroughEveryBand) {
  Mp3EqualizerRecord r;
  r.preamp = 3;
  r.bands = {-12, -6, 0, 4, 10, 2, -3, 8, -20, 5};
  for (int i = 0; i < 10; ++i) {
    // The gain at band i is 2^((band + preamp) / 10), so +10 doubles it; band 3 here gives 2^((4 +
    // 3) / 10) = 2^0.7.
    EXPECT_NEAR(vplayer::EqualizerGainAt(r, i), std::exp2((r.bands[i] + 3) * 0.1), 1e-9) << i;
  }
  // A preamp alone is a flat gain.
  Mp3EqualizerRecord pre;
  pre.preamp = 10;
  // With every band at 0, a preamp of 10 gives 2^1 = 2 at any position, a fractional one included.
  EXPECT_NEAR(vplayer::EqualizerGainAt(pre, 4.37), 2.0, 1e-9);
}

TEST(Mp3Equalizer, LinesAndSubbandsFollowTheirSegments) {
  Mp3EqualizerRecord r;
  r.bands = {-10, 0, 0, 0, 0, 0, 0, 0, 0, 10};
  const auto lines = vplayer::EqualizerLineGains(r);
  EXPECT_NEAR(lines[0], std::exp2(-1.0), 1e-6);       // line 0 is band 0
  EXPECT_NEAR(lines[4], vplayer::EqualizerGainAt(r, 1), 1e-6);  // line 4 starts segment 1
  EXPECT_NEAR(lines[313], vplayer::EqualizerGainAt(r, 7), 1e-6);
  EXPECT_NEAR(lines[417], vplayer::EqualizerGainAt(r, 8 + 51.0 / 52.0), 1e-6);
  for (int i = 418; i < 576; ++i) ASSERT_EQ(lines[i], lines[417]) << i;

  const auto subbands = vplayer::EqualizerSubbandGains(r);
  // Subband k samples the curve at band k + 1; subbands 8 to 31 all repeat subband 7.
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(subbands[k], vplayer::EqualizerGainAt(r, k + 1), 1e-6) << k;
  for (int k = 8; k < 32; ++k) ASSERT_EQ(subbands[k], subbands[7]) << k;
}

TEST(Mp3Equalizer, ValuesAreClampedToTwentyDecibels) {
  Mp3EqualizerRecord r;
  r.preamp = 30;
  r.bands = {-25, 21, 0, 0, 0, 0, 0, 0, 0, 99};
  // Preamp and bands are clamped to the range -20 to +20, so 30 becomes 20, -25 becomes -20 and 99
  // becomes 20.
  const auto c = vplayer::ClampEqualizer(r);
  EXPECT_EQ(c.preamp, 20);
  EXPECT_EQ(c.bands[0], -20);
  EXPECT_EQ(c.bands[1], 20);
  EXPECT_EQ(c.bands[9], 20);
}

}  // namespace
