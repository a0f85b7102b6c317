/*
 * Turns subband samples into PCM for one channel. FastDct runs a recursive split DCT with cached
 * cosine factors. Run spreads the DCT output into the two halves of one slot of a 16-slot history
 * ring, then weights 16 history rows with the synthesis window. index_ steps back one slot per
 * call, so each call sees the newest block at m = 0 and older ones after it; Reset clears the
 * ring.
 */
#include "engine/mpeg/Synthesis.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/mpeg/MpegTables.h"

namespace vplayer::mpeg {
namespace {

struct DctFactors {
  // factors[log2(n)][k] = 0.5 / cos((2k + 1) pi / (2n))
  float factors[6][16];
  DctFactors() {
    for (int level = 1; level <= 5; ++level) {
      const int n = 1 << level;
      for (int k = 0; k < n / 2; ++k) {
        factors[level][k] = static_cast<float>(0.5 / std::cos((2 * k + 1) * std::numbers::pi / (2 * n)));
      }
    }
  }
};

const DctFactors& Factors() {
  static const DctFactors factors;
  return factors;
}

template <int N>
[[gnu::always_inline]] inline void Dct(const float* in, float* out, const DctFactors& f) {
  if constexpr (N == 1) {
    out[0] = in[0];
  } else {
    constexpr int H = N / 2;
    // N = 2^level selects the factor row; e.g. N = 2 uses level 1: even = a + b, odd = (a - b) *
    // 0.7071.
    constexpr int level = std::countr_zero(static_cast<unsigned>(N));
    float even[H], odd[H], evenOut[H], oddOut[H];
    for (int k = 0; k < H; ++k) {
      const float a = in[k], b = in[N - 1 - k];
      even[k] = a + b;
      odd[k] = (a - b) * f.factors[level][k];
    }
    Dct<H>(even, evenOut, f);
    Dct<H>(odd, oddOut, f);
    // Each odd output adds adjacent odd-half results; the last one is left alone.
    for (int k = 0; k < H - 1; ++k) {
      out[2 * k] = evenOut[k];
      out[2 * k + 1] = oddOut[k] + oddOut[k + 1];
    }
    out[N - 2] = evenOut[H - 1];
    out[N - 1] = oddOut[H - 1];
  }
}

}  // namespace

void FastDct(const float* in, float* out, int n) {
  const DctFactors& f = Factors();
  switch (n) {
    case 32: Dct<32>(in, out, f); break;
    case 16: Dct<16>(in, out, f); break;
    // Any n other than 32 or 16 runs the 8-point DCT.
    default: Dct<8>(in, out, f); break;
  }
}

void PolyphaseSynthesis::Reset() {
  std::memset(history_, 0, sizeof history_);
  index_ = 0;
}

void PolyphaseSynthesis::Run(const float* subbands, int shift, float* out) {
  const int n = 32 >> shift;
  const int half = n / 2;
  float a[32];
  FastDct(subbands, a, n);
  float* first = history_[index_][0];
  float* second = history_[index_][1];
  for (int j = 0; j < half; ++j) {
    first[j] = a[half + j];
    second[j] = -a[half - j];
  }
  first[half] = 0.0f;
  second[half] = -a[0];
  for (int j = half + 1; j < n; ++j) {
    first[j] = -a[3 * half - j];
    second[j] = -a[j - half];
  }
  const auto& window = Tables().synthesisWindow;
  float acc[32] = {};
  if (shift == 0) {
    for (int m = 0; m < 16; ++m) {
      const float* v = history_[(index_ + m) & 15][m & 1];
      const float* w = window[m];
      for (int j = 0; j < 32; ++j) acc[j] += w[j] * v[j];
    }
  } else {
    for (int m = 0; m < 16; ++m) {
      const float* v = history_[(index_ + m) & 15][m & 1];
      const float* w = window[m];
      // At reduced rates only every 2^shift-th window coefficient applies; e.g. shift 1 uses
      // columns 0, 2, .. 30.
      for (int j = 0; j < n; ++j) acc[j] += w[j << shift] * v[j];
    }
  }
  std::memcpy(out, acc, sizeof(float) * static_cast<size_t>(n));
  // Adding 15 mod 16 steps index_ back by one, so the block written now is read at m = 1 on the
  // next call.
  index_ = (index_ + 15) & 15;
}

}  // namespace vplayer::mpeg
