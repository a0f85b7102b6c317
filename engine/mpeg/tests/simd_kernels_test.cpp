/*
 * Checks the SSE2 and AVX2 DSP kernels the processor supports against the scalar kernels. First
 * kernel by kernel, bit for bit on random inputs; then whole decodes of every MPEG fixture, which
 * must stay within one step of the scalar output. SimdLevelsHere decides which levels are tested,
 * and the first two tests skip when it finds none. The last test checks that an unsupported level
 * yields the scalar kernels and that a new decoder starts on the level BestKernels reports.
 */
#include "engine/mpeg/dsp_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "engine/mpeg/imdct.h"
#include "engine/mpeg/mpeg_tables.h"
#include "engine/mpeg/tests/decoder_test_util.h"

namespace {
using vplayer::mpeg::DspKernels;
using vplayer::mpeg::KernelsFor;
using vplayer::mpeg::SimdLevel;

// Only SSE2 and AVX2 are candidates, each kept if CpuSupports reports it; the scalar level is the
// reference, not a candidate.
std::vector<SimdLevel> SimdLevelsHere() {
  std::vector<SimdLevel> levels;
  for (SimdLevel level : {SimdLevel::Sse2, SimdLevel::Avx2})
    if (vplayer::mpeg::CpuSupports(level)) levels.push_back(level);
  return levels;
}

// The fixed seed makes each input the same on every run, so a mismatch reproduces.
std::vector<float> Random(std::size_t count, float scale, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-scale, scale);
  std::vector<float> v(count);
  for (float& x : v) x = value(random);
  return v;
}

// Every SIMD kernel gives the scalar kernel's floats bit for bit: same operations, same order.
TEST(SimdKernels, EqualTheScalarKernelsBitForBit) {
  const DspKernels& scalar = KernelsFor(SimdLevel::Scalar);
  if (SimdLevelsHere().empty()) GTEST_SKIP() << "no SIMD level on this processor";
  for (SimdLevel level : SimdLevelsHere()) {
    const DspKernels& simd = KernelsFor(level);
    ASSERT_EQ(simd.level, level);
    // Slot counts around the lane widths, every DCT size.
    for (int n : {32, 16, 8}) {
      for (int count : {1, 3, 4, 5, 8, 9, 36}) {
        // Each slot holds 32 floats, but only the first n floats of each slot are compared below.
        const auto in = Random(32u * count, 3000.0f, static_cast<unsigned>(n * 100 + count));
        std::vector<float> a(32u * count), b(32u * count);
        scalar.dctSlots(in.data(), a.data(), count, n);
        simd.dctSlots(in.data(), b.data(), count, n);
        for (int s = 0; s < count; ++s)
          ASSERT_EQ(0, std::memcmp(&a[32u * s], &b[32u * s], sizeof(float) * n)) << "n " << n << " slot " << s;
      }
    }
    const auto& tables = vplayer::mpeg::Tables();
    // 32 history rows of 32 floats, reached through the rows pointers. window32 writes 32 outputs
    // per slot, so two slots fill all 64 floats of a and b.
    const auto history = Random(32 * 32, 20000.0f, 7);
    const float* rows[32];
    for (int m = 0; m < 32; ++m) rows[m] = &history[32u * m];
    for (int slots : {1, 2}) {
      float a[64], b[64];
      scalar.window32(rows, slots, tables.synthesisWindow, a);
      simd.window32(rows, slots, tables.synthesisWindow, b);
      EXPECT_EQ(0, std::memcmp(a, b, sizeof(float) * 32 * slots)) << slots;
    }

    // The IMDCT of subband runs that start and end inside and outside a lane group, long
    // blocks of each window and short blocks.
    const auto xr = Random(576, 1000.0f, 11);
    const auto overlap = Random(18 * 32, 500.0f, 12);
    for (const auto& [first, count] : {std::pair{0, 32}, std::pair{0, 2}, std::pair{2, 30}, std::pair{3, 9}, std::pair{5, 1}}) {
      for (int type : {0, 1, 2, 3}) {
        // The IMDCT kernels update the overlap as well as writing output. Both start from the same
        // copy, and both the overlap and the output arrays are compared afterwards.
        float ov1[18][32], ov2[18][32], out1[18][32] = {}, out2[18][32] = {};
        std::memcpy(ov1, overlap.data(), sizeof ov1);
        std::memcpy(ov2, overlap.data(), sizeof ov2);
        // Block type 2 takes the short-block transform; types 0, 1 and 3 take the long transform
        // with that type's window.
        if (type == 2) {
          scalar.imdctShort(xr.data(), first, count, ov1, out1);
          simd.imdctShort(xr.data(), first, count, ov2, out2);
        } else {
          const float* window = vplayer::mpeg::imdct::ImdctFactors().longWindow[type];
          scalar.imdctLong(xr.data(), first, count, window, ov1, out1);
          simd.imdctLong(xr.data(), first, count, window, ov2, out2);
        }
        EXPECT_EQ(0, std::memcmp(ov1, ov2, sizeof ov1)) << first << " " << count << " type " << type;
        EXPECT_EQ(0, std::memcmp(out1, out2, sizeof out1)) << first << " " << count << " type " << type;
      }
    }


    // Out of range both ways, fractions either side of zero, and lengths that leave a tail.
    std::vector<float> left = Random(75, 40000.0f, 13), right = Random(75, 40000.0f, 17);
    left[0] = 1e9f;
    left[1] = -1e9f;
    left[2] = -0.99f;
    left[3] = 32767.9f;
    right[4] = -32768.5f;
    for (int n : {75, 64, 7}) {
      for (bool stereo : {true, false}) {
        // 150 entries hold the interleaved stereo output of the longest run, 2 × 75. Mono passes
        // nullptr for the right channel.
        std::vector<int16_t> p1(150), p2(150);
        scalar.toPcm16(left.data(), stereo ? right.data() : nullptr, n, p1.data());
        simd.toPcm16(left.data(), stereo ? right.data() : nullptr, n, p2.data());
        EXPECT_EQ(p1, p2) << "n " << n << (stereo ? " stereo" : " mono");
      }
    }
  }
}

// Whole files through the decoder with each instruction set, in the output set-ups that take
// other paths (mono mix, half rate, float samples): within 1 LSB of the scalar decoder.
TEST(SimdKernels, DecoderOutputMatchesTheScalarPathOnEveryFixture) {
  if (SimdLevelsHere().empty()) GTEST_SKIP() << "no SIMD level on this processor";
  struct Setup {
    int sixteenBit, rateShift, channels;
  };
  // Fields are sixteenBit, rateShift and channels: 16-bit output as decoded, 16-bit with channels
  // 1, 16-bit at half rate, and float output with channels 2.
  const Setup setups[] = {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 0, 2}};
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(vplayer::mpeg_testing::MpegFixture(""))) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".mp3" && ext != ".mp2") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    for (const Setup& setup : setups) {
      // A fresh stream and decoder for each level, so no decoder state carries over from one run
      // to the next.
      auto decode = [&](SimdLevel level) {
        vplayer::CMemoryStream source;
        source.OpenMemory(bytes, true);
        vplayer::CMpegAudioDecoder decoder;
        decoder.SetSimdLevel(level);
        int rate = 0, stereo = 0;
        EXPECT_EQ(decoder.Open(&source, &rate, &stereo, setup.sixteenBit, setup.rateShift, setup.channels), 0);
        return vplayer::mpeg_testing::ReadAll(decoder);
      };
      const std::vector<char> scalar = decode(SimdLevel::Scalar);
      // More than 1000 bytes from the scalar decode shows that the fixture decoded at all, which
      // gives the size match below its meaning.
      ASSERT_GT(scalar.size(), 1000u) << entry.path();
      for (SimdLevel level : SimdLevelsHere()) {
        const std::vector<char> simd = decode(level);
        ASSERT_EQ(simd.size(), scalar.size()) << entry.path();
        double worst = 0;
        if (setup.sixteenBit) {
          const auto a = vplayer::mpeg_testing::AsSamples(scalar), b = vplayer::mpeg_testing::AsSamples(simd);
          for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
        } else {
          // Float output: the byte buffers are copied into float arrays of a quarter of their
          // length before comparing.
          std::vector<float> a(scalar.size() / 4), b(simd.size() / 4);
          std::memcpy(a.data(), scalar.data(), scalar.size());
          std::memcpy(b.data(), simd.data(), simd.size());
          for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
        }
        EXPECT_LE(worst, 1.0) << entry.path() << " level " << static_cast<int>(level) << " shift " << setup.rateShift
                              << " channels " << setup.channels;
      }
    }
  }
  // An empty or misplaced fixture directory would let the loop pass without checking anything.
  EXPECT_GE(files, 20) << "the MPEG fixtures are missing";
}

TEST(SimdKernels, ALevelTheProcessorLacksFallsBackToScalar) {
  for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2}) {
    const DspKernels& kernels = KernelsFor(level);
    // An unsupported level yields the scalar kernels, recognised by their level field.
    EXPECT_EQ(kernels.level, vplayer::mpeg::CpuSupports(level) ? level : SimdLevel::Scalar);
  }
  vplayer::CMpegAudioDecoder decoder;
  // A decoder that was never given a level uses the one BestKernels picks.
  EXPECT_EQ(decoder.simdLevel(), vplayer::mpeg::BestKernels().level);
}

}  // namespace
