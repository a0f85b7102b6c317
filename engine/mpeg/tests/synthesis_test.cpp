/*
 * Tests for the polyphase synthesis. FastDct is checked against a direct cosine sum for sizes 32,
 * 16 and 8. The window table is checked for its output scale and its mirror symmetry.
 * PolyphaseSynthesis is checked on silence and on a constant subband. Run with a second argument
 * of 1 is checked against every other sample of a full-rate run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "engine/mpeg/mpeg_tables.h"
#include "engine/mpeg/synthesis.h"

using namespace vplayer::mpeg;

TEST(Synthesis, FastDctMatchesTheDefinition) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  for (int n : {32, 16, 8}) {
    float in[32], out[32];
    for (float& v : in) v = value(rng);
    FastDct(in, out, n);
    for (int i = 0; i < n; ++i) {
      double want = 0;
      // The reference is the unscaled sum out[i] = Σ in[k]·cos(i(2k+1)π/2n), computed in double.
      // The 0.05 tolerance is absolute, with inputs up to ±1000.
      for (int k = 0; k < n; ++k) want += in[k] * std::cos(i * (2 * k + 1) * std::numbers::pi / (2 * n));
      EXPECT_NEAR(out[i], want, 0.05) << n << " " << i;
    }
  }
}

TEST(Synthesis, WindowIsTheStandardTableOnTheOutputScale) {
  const auto& w = Tables().synthesisWindow;
  // Entries are the standard's D[n] x 32768: D[256] = 1.144989014, D[1] = -0.000015259.
  EXPECT_EQ(w[8][0], 37519.0f);
  EXPECT_EQ(w[0][0], 0.0f);
  // D[1] × 32768 = -0.000015259 × 32768 = -0.5.
  EXPECT_EQ(w[0][1], -0.5f);
  // The second half mirrors the first with the sign turned, except at multiples of 64.
  EXPECT_EQ(w[15][31], 0.5f);              // D[511] = -D[1]
  EXPECT_EQ(w[14][0], w[2][0]);            // D[448] = D[64]
  EXPECT_EQ(w[7][31], -w[8][1]);           // D[255] = -D[257]
  // w[6][0] is D[192].
  EXPECT_FLOAT_EQ(w[6][0], 0.100311279f * 32768);
}

TEST(Synthesis, DcSubbandGivesAConstantAndSilenceStaysSilent) {
  PolyphaseSynthesis synth;
  synth.Reset();
  float subbands[32] = {};
  float out[32];
  for (int slot = 0; slot < 20; ++slot) {
    // With a reset history and all-zero input, every output sample must be exactly zero, not
    // merely small.
    synth.Run(subbands, 0, out);
    for (float v : out) ASSERT_EQ(v, 0.0f);
  }
  subbands[0] = 0.5f;
  // Forty slots are well past the window's 16 rows of 32, so the history holds only the constant
  // input.
  for (int slot = 0; slot < 40; ++slot) synth.Run(subbands, 0, out);
  // After the filter has filled, a constant in subband 0 gives a nearly constant output.
  float lo = out[0], hi = out[0];
  for (float v : out) { lo = std::min(lo, v); hi = std::max(hi, v); }
  // The level must be large, and the ripple under 1% of it, for the output to count as a steady
  // constant.
  EXPECT_GT(std::abs(lo), 1000.0f);
  EXPECT_LT(hi - lo, std::abs(lo) * 0.01f);
}

TEST(Synthesis, HalfRateKeepsEveryOtherSampleOfALowSignal) {
  PolyphaseSynthesis full, half;
  full.Reset();
  half.Reset();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> value(-0.3f, 0.3f);
  float worst = 0;
  for (int slot = 0; slot < 30; ++slot) {
    float subbands[32] = {};
    // Only subbands 0 to 15 carry signal, so nothing lies in the upper half that halving the rate
    // would drop.
    for (int sb = 0; sb < 16; ++sb) subbands[sb] = value(rng);
    float a[32], b[32];
    full.Run(subbands, 0, a);
    half.Run(subbands, 1, b);
    // Output j of the half-rate run is compared with output 2j of the full-rate run.
    for (int j = 0; j < 16; ++j) worst = std::max(worst, std::abs(a[2 * j] - b[j]));
  }
  EXPECT_LT(worst, 0.05f);
}
