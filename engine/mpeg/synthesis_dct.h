// The recursive DCT-II shared by the kernels: written once for a float or a GCC vector of
// floats (one slot per lane), so every version does the same operations in the same order.
#pragma once

#include <bit>

namespace vplayer::mpeg::dct {

// factors[log2(n)][k] = 0.5 / cos((2k + 1) pi / (2n))
struct Factors {
  float factors[6][16];
};
const Factors& DctFactors();

// Internal linkage: each kernel file gets its own copies, built with its own instruction set.
namespace {

template <int N, typename T>
[[gnu::always_inline]] inline void Dct(const T* in, T* out, const Factors& f) {
  if constexpr (N == 1) {
    out[0] = in[0];
  } else {
    constexpr int H = N / 2;
    constexpr int level = std::countr_zero(static_cast<unsigned>(N));
    T even[H], odd[H], evenOut[H], oddOut[H];
    for (int k = 0; k < H; ++k) {
      const T a = in[k], b = in[N - 1 - k];
      even[k] = a + b;
      odd[k] = (a - b) * f.factors[level][k];
    }
    Dct<H>(even, evenOut, f);
    Dct<H>(odd, oddOut, f);
    for (int k = 0; k < H - 1; ++k) {
      out[2 * k] = evenOut[k];
      out[2 * k + 1] = oddOut[k] + oddOut[k + 1];
    }
    out[N - 2] = evenOut[H - 1];
    out[N - 1] = oddOut[H - 1];
  }
}

template <typename T>
inline void DctOf(const T* in, T* out, int n, const Factors& f) {
  switch (n) {
    case 32: Dct<32>(in, out, f); break;
    case 16: Dct<16>(in, out, f); break;
    default: Dct<8>(in, out, f); break;
  }
}

// `Lanes` slots at a time, one per lane of the vector type V. Transpose(rows, stride, vectors)
// turns Lanes rows of Lanes floats into Lanes vectors (vector j holds element j of every row)
// and StoreTransposed does the reverse. A last, short group runs with zeros in its spare lanes
// (lanes never mix, so they change nothing).
template <typename V, int Lanes, typename Transpose, typename StoreTransposed>
inline void DctSlotsInLanes(const float* in, float* out, int count, int n, Transpose transpose,
                            StoreTransposed storeTransposed) {
  const Factors& f = DctFactors();
  for (int s = 0; s < count; s += Lanes) {
    const int used = count - s < Lanes ? count - s : Lanes;
    alignas(32) float spare[Lanes][32];
    const float* rows = in + 32 * s;
    float* outRows = out + 32 * s;
    if (used < Lanes) {
      for (int l = 0; l < Lanes; ++l)
        for (int k = 0; k < 32; ++k) spare[l][k] = l < used ? rows[32 * l + k] : 0.0f;
      rows = spare[0];
      outRows = spare[0];
    }
    V x[32], y[32];
    for (int b = 0; b < n; b += Lanes) transpose(rows + b, 32, x + b);
    DctOf(x, y, n, f);
    for (int b = 0; b < n; b += Lanes) storeTransposed(y + b, outRows + b, 32);
    if (used < Lanes) {
      for (int l = 0; l < used; ++l)
        for (int i = 0; i < n; ++i) out[32 * (s + l) + i] = spare[l][i];
    }
  }
}

}  // namespace
}  // namespace vplayer::mpeg::dct
