/*
 * Feeds AnalyseWindow synthetic PCM and checks the bars it writes. The tests cover tones lighting
 * the bar centred on their frequency, silence, 8-bit offset removal, both stereo layouts, the
 * maxHeight cap, and refusal of windows that cannot be transformed. Tone16 builds interleaved
 * 16-bit little-endian sines, where a frequency of 0 leaves that channel silent. Bars are often
 * prefilled with 0xEE so that output left untouched stands out.
 */
#include "engine/audio/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using engine::audio::AnalyseWindow;

std::vector<std::uint8_t> Tone16(std::size_t frames, int channels, double freqL, double freqR, double rate,
                                 double amplitude = 12000) {
  std::vector<std::uint8_t> pcm(frames * channels * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double f = c == 0 ? freqL : freqR;
      const auto s = static_cast<std::int16_t>(f > 0 ? amplitude * std::sin(2 * std::numbers::pi * f * i / rate) : 0);
      pcm[(i * channels + c) * 2] = static_cast<std::uint8_t>(s & 0xFF);
      pcm[(i * channels + c) * 2 + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
    }
  }
  return pcm;
}

// Scans from `from` in steps of `step`; on a tie the earlier index wins.
int Loudest(const std::vector<std::uint8_t>& bars, int from = 0, int step = 1) {
  int best = from;
  for (int j = from; j < static_cast<int>(bars.size()); j += step) {
    if (bars[j] > bars[best]) best = j;
  }
  return best;
}

// 1024-point window at 8 kHz, 19 bars: bar j is centred on bin floor(1024/7/19 * j).
constexpr double kBinHz = 8000.0 / 1024.0;
// Mirrors the analysis's bar centre floor(u*j), u = n/7/barTotal; e.g. bar 10 is floor(76.99) = 76
// bins, 76*7.8125 = 593.75 Hz.
double CentreOfBar(int j) { return std::floor(1024.0 / 7.0 / 19.0 * j) * kBinHz; }

TEST(AnalyseWindow, AToneLightsTheBarOfItsFrequency) {
  for (int bar : {3, 10, 17}) {
    const auto pcm = Tone16(1024, 1, CentreOfBar(bar), 0, 8000);
    std::vector<std::uint8_t> bars(19, 0xEE);
    ASSERT_EQ(AnalyseWindow(1, 16, pcm.data(), pcm.size(), 1, bars.data(), 19, 18), 1);
    EXPECT_EQ(Loudest(bars), bar);
    EXPECT_GT(bars[bar], 0);
    // No bar may pass maxHeight 18, though the scaled peak lies above it.
    for (std::uint8_t b : bars) EXPECT_LE(b, 18);
  }
}

TEST(AnalyseWindow, ExactSilenceGivesZeroBars) {
  // 2048 zero bytes are 1024 mono samples or 512 per stereo channel; 1024 bytes of 128 give the
  // same counts at 8 bits.
  std::vector<std::uint8_t> silence16(2048, 0);
  std::vector<std::uint8_t> silence8(1024, 128);  // unsigned 8-bit silence
  struct Case {
    int channels, bits, kind;
    const std::vector<std::uint8_t>* pcm;
  } cases[] = {{1, 16, 1, &silence16}, {2, 16, 1, &silence16}, {2, 16, 2, &silence16},
               {1, 8, 1, &silence8},   {2, 8, 2, &silence8}};
  for (const Case& c : cases) {
    // 38 bytes fit kind 2's 19*2 bars.
    std::vector<std::uint8_t> bars(38, 0xEE);
    ASSERT_EQ(AnalyseWindow(c.channels, c.bits, c.pcm->data(), c.pcm->size(), c.kind, bars.data(), 19 * c.kind, 18), 1);
    for (int j = 0; j < 19 * c.kind; ++j) EXPECT_EQ(bars[j], 0) << c.channels << "ch " << c.bits << " bit, bar " << j;
  }
}

TEST(AnalyseWindow, EightBitSamplesAreUnsigned) {
  // The same tone as 8-bit unsigned and as 16-bit gives the same loudest bar.
  const double f = CentreOfBar(6);
  std::vector<std::uint8_t> pcm8(1024);
  for (std::size_t i = 0; i < pcm8.size(); ++i) {
    pcm8[i] = static_cast<std::uint8_t>(128 + std::lround(100 * std::sin(2 * std::numbers::pi * f * i / 8000)));
  }
  std::vector<std::uint8_t> bars(19);
  ASSERT_EQ(AnalyseWindow(1, 8, pcm8.data(), pcm8.size(), 1, bars.data(), 19, 18), 1);
  EXPECT_EQ(Loudest(bars), 6);
  // Unless 128 is subtracted, the constant offset fills bin 0, which lies inside bar 0.
  EXPECT_EQ(bars[0], 0) << "no DC from the 128 offset";
}

TEST(AnalyseWindow, StereoKindTwoAlternatesLeftAndRight) {
  // 512 samples per channel and 9 bars per channel: bar 4 is centred on bin
  // floor(512/7/9*4) = 32, i.e. 500 Hz at 8 kHz.
  const auto pcm = Tone16(1024, 2, 500.0, 0, 8000);
  std::vector<std::uint8_t> bars(18, 0xEE);
  ASSERT_EQ(AnalyseWindow(2, 16, pcm.data(), pcm.size(), 2, bars.data(), 18, 30), 1);
  for (int j = 1; j < 18; j += 2) EXPECT_EQ(bars[j], 0) << "right is silent, bar " << j;
  EXPECT_EQ(Loudest(bars, 0, 2), 8);  // left bar 4 sits at output index 8
  EXPECT_GT(bars[8], 0);
}

TEST(AnalyseWindow, StereoKindOneAveragesTheChannels) {
  const auto both = Tone16(1024, 2, 1000, 1000, 8000);
  const auto leftOnly = Tone16(1024, 2, 1000, 0, 8000);
  std::vector<std::uint8_t> a(19), b(19);
  ASSERT_EQ(AnalyseWindow(2, 16, both.data(), both.size(), 1, a.data(), 19, 18), 1);
  ASSERT_EQ(AnalyseWindow(2, 16, leftOnly.data(), leftOnly.size(), 1, b.data(), 19, 18), 1);
  const int peak = Loudest(a);
  EXPECT_GT(a[peak], 0);
  // Each channel is scaled on its own, so the left bars match in both inputs: averaged with an
  // equal right they stay whole, and with a silent right they halve, rounded down.
  EXPECT_EQ(b[peak], a[peak] / 2);
}

TEST(AnalyseWindow, BarsNeverPassTheMaximum) {
  std::mt19937 rng(3);
  std::vector<std::uint8_t> noise(4096);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  std::vector<std::uint8_t> square(4096);
  for (std::size_t i = 0; i < square.size(); i += 2) {
    // The samples switch every 32 samples between 0x7FFF and -0x8000 (bytes FF 7F and 00 80), a
    // full-scale square wave.
    const bool high = (i / 64) % 2;
    square[i] = high ? 0xFF : 0x00;
    square[i + 1] = high ? 0x7F : 0x80;
  }
  for (const auto* pcm : {&noise, &square}) {
    // 4096 bytes are 2048 samples, so 2048 and 4000 bars take the one-bin-per-bar branch, and 4000
    // repeats the last bin.
    for (int bars : {1, 19, 75, 2048, 4000}) {
      for (int maxHeight : {1, 18, 255}) {
        std::vector<std::uint8_t> out(bars);
        ASSERT_EQ(AnalyseWindow(1, 16, pcm->data(), pcm->size(), 1, out.data(), bars, maxHeight), 1);
        for (std::uint8_t b : out) ASSERT_LE(b, maxHeight);
      }
    }
  }
}

TEST(AnalyseWindow, RefusesWindowsThatCannotBeTransformed) {
  std::vector<std::uint8_t> pcm(4096, 1);
  std::vector<std::uint8_t> bars(19, 0xEE);
  EXPECT_EQ(AnalyseWindow(1, 16, pcm.data(), 254, 1, bars.data(), 19, 18), -1);   // 127 samples
  EXPECT_EQ(AnalyseWindow(1, 16, pcm.data(), 600, 1, bars.data(), 19, 18), -1);   // 300 samples
  // 127 bytes of 8-bit PCM are 127 samples, also too few.
  EXPECT_EQ(AnalyseWindow(1, 8, pcm.data(), 127, 1, bars.data(), 19, 18), -1);
  // Refusal comes before the bars are zeroed, so they keep their fill.
  EXPECT_EQ(bars[0], 0xEE);
}

}  // namespace
