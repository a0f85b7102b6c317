// The Layer III IMDCT with its window and overlap, written once for a float or a GCC vector of
// floats holding one subband per lane, so every kernel does the same operations in the same
// order. Inputs are a subband's 18 lines; outputs go to rows of 32 subbands (one row per time
// slot), the layout of the synthesis input, where a lane's subband is its place in the row.
#pragma once

#include <cstddef>
#include <cstring>

namespace vplayer::mpeg::imdct {

struct Factors {
  float pre[18];              // 2 cos((2k + 1) pi / 72): the DCT-IV as a DCT-II
  float even[9][9];           // cos(pi m (2k + 1) / 18)
  float odd[9][9];            // cos(pi (2m + 1)(2k + 1) / 36)
  float shortDct[6][6];       // [k][j] = cos(pi / 24 (2j + 1)(2k + 1))
  float longWindow[4][36];    // block types 0, 1, 3 (2 unused), the unfolding's signs folded in
  float shortWindow[12];      // likewise
};
const Factors& ImdctFactors();

// Internal linkage: each kernel file gets its own copies, built with its own instruction set.
namespace {

// c[j] = sum over k of x[k] cos(pi / 72 (2j + 1)(2k + 1)), j = 0..17: with x'[k] = 2 x[k]
// cos((2k + 1) pi / 72), c[j] + c[j - 1] is the DCT-II of x' (c[-1] = c[0]), whose even and
// odd outputs are 9-point transforms of the sums and differences of x'[k] and x'[17 - k].
template <typename T>
[[gnu::always_inline]] inline void Dct4Of18(const T* x, T* c, const Factors& f) {
  T s[9], d[9];
  for (int k = 0; k < 9; ++k) {
    const T a = x[k] * f.pre[k], b = x[17 - k] * f.pre[17 - k];
    s[k] = a + b;
    d[k] = a - b;
  }
  T u[18];
  for (int m = 0; m < 9; ++m) {
    T even = s[0] * f.even[m][0], odd = d[0] * f.odd[m][0];
    for (int k = 1; k < 9; ++k) {
      even += s[k] * f.even[m][k];
      odd += d[k] * f.odd[m][k];
    }
    u[2 * m] = even;
    u[2 * m + 1] = odd;
  }
  c[0] = u[0] * 0.5f;
  for (int j = 1; j < 18; ++j) c[j] = u[j] - c[j - 1];
}

// One long block: 36 windowed outputs, the first 18 added to the overlap and written to the
// slot rows (odd slots times oddSlotSign: -1 in odd subbands), the last 18 kept as overlap.
template <typename T, typename Load, typename Store>
[[gnu::always_inline]] inline void LongBlock(const T* x, const float* window, T oddSlotSign, float (*overlap)[32],
                                             float (*out)[32], int sb, const Factors& f, Load load, Store store) {
  T c[18];
  Dct4Of18(x, c, f);
  for (int i = 0; i < 18; ++i) {
    T v = (i < 9 ? c[i + 9] : c[26 - i]) * window[i] + load(&overlap[i][sb]);
    if (i & 1) v = v * oddSlotSign;
    store(&out[i][sb], v);
  }
  for (int i = 18; i < 36; ++i) store(&overlap[i - 18][sb], (i < 27 ? c[26 - i] : c[i - 27]) * window[i]);
}

// One short block: three 12-point IMDCTs of the windows' lines x[3k + w], overlapped at 6, 12
// and 18 of the 36 outputs.
template <typename T, typename Load, typename Store>
[[gnu::always_inline]] inline void ShortBlock(const T* x, T oddSlotSign, float (*overlap)[32], float (*out)[32], int sb,
                                              const Factors& f, Load load, Store store) {
  T z[36] = {};
  for (int w = 0; w < 3; ++w) {
    T c[6];
    for (int j = 0; j < 6; ++j) {
      c[j] = x[w] * f.shortDct[0][j];
      for (int k = 1; k < 6; ++k) c[j] += x[3 * k + w] * f.shortDct[k][j];
    }
    T* zw = z + 6 + 6 * w;
    for (int i = 0; i < 12; ++i) zw[i] += (i < 3 ? c[i + 3] : (i < 9 ? c[8 - i] : c[i - 9])) * f.shortWindow[i];
  }
  for (int i = 0; i < 18; ++i) {
    T v = z[i] + load(&overlap[i][sb]);
    if (i & 1) v = v * oddSlotSign;
    store(&out[i][sb], v);
    store(&overlap[i][sb], z[18 + i]);
  }
}

constexpr auto kScalarLoad = [](const float* p) { return *p; };
constexpr auto kScalarStore = [](float* p, float v) { *p = v; };

// Subbands from .. to - 1 of xr ([subband][18]) one by one: the reference.
inline void LongBlocksOneByOne(const float* xr, int from, int to, const float* window, float (*overlap)[32],
                               float (*out)[32]) {
  const Factors& f = ImdctFactors();
  for (int sb = from; sb < to; ++sb)
    LongBlock(xr + 18 * sb, window, (sb & 1) ? -1.0f : 1.0f, overlap, out, sb, f, kScalarLoad, kScalarStore);
}
inline void ShortBlocksOneByOne(const float* xr, int from, int to, float (*overlap)[32], float (*out)[32]) {
  const Factors& f = ImdctFactors();
  for (int sb = from; sb < to; ++sb)
    ShortBlock(xr + 18 * sb, (sb & 1) ? -1.0f : 1.0f, overlap, out, sb, f, kScalarLoad, kScalarStore);
}

// The kernels: `Lanes::kCount` subbands at a time. Lanes holds the vector type T and static
// functions: LoadLines(xr + 18 * sb, x) fills x[k] with line k of the subbands from sb on,
// OddSubbandSigns(sb) gives oddSlotSign for them, Load and Store move a vector from and to a
// row. A last, short group runs with zeros in its spare lanes and stores only its own (lanes
// never mix, so each subband gets the float version's result).
template <typename Lanes, typename Block>
inline void InLanes(const float* xr, int first, int count, Block block) {
  using T = typename Lanes::T;
  constexpr int kLanes = Lanes::kCount;
  const auto load = [](const float* p) { return Lanes::Load(p); };
  const auto store = [](float* p, T v) { Lanes::Store(p, v); };
  const int end = first + count;
  int sb = first;
  for (; sb + kLanes <= end; sb += kLanes) {
    T x[18];
    Lanes::LoadLines(xr + 18 * sb, x);
    block(x, Lanes::OddSubbandSigns(sb), sb, load, store);
  }
  if (sb == end) return;
  const int used = end - sb;
  alignas(32) float lines[kLanes][18] = {};
  std::memcpy(lines, xr + 18 * sb, sizeof(float) * 18 * static_cast<size_t>(used));
  T x[18];
  Lanes::LoadLines(lines[0], x);
  // (Lanes::kCount, not kLanes, in the lambdas: clang would want the constant captured.)
  const auto loadSome = [used](const float* p) {
    alignas(32) float v[Lanes::kCount] = {};
    for (int l = 0; l < used; ++l) v[l] = p[l];
    return Lanes::Load(v);
  };
  const auto storeSome = [used](float* p, T v) {
    alignas(32) float t[Lanes::kCount];
    Lanes::Store(t, v);
    for (int l = 0; l < used; ++l) p[l] = t[l];
  };
  block(x, Lanes::OddSubbandSigns(sb), sb, loadSome, storeSome);
}

template <typename Lanes>
void LongBlocks(const float* xr, int first, int count, const float* window, float (*overlap)[32], float (*out)[32]) {
  const Factors& f = ImdctFactors();
  InLanes<Lanes>(xr, first, count, [&](const auto* x, auto signs, int sb, auto load, auto store) {
    LongBlock(x, window, signs, overlap, out, sb, f, load, store);
  });
}

template <typename Lanes>
void ShortBlocks(const float* xr, int first, int count, float (*overlap)[32], float (*out)[32]) {
  const Factors& f = ImdctFactors();
  InLanes<Lanes>(xr, first, count, [&](const auto* x, auto signs, int sb, auto load, auto store) {
    ShortBlock(x, signs, overlap, out, sb, f, load, store);
  });
}

}  // namespace
}  // namespace vplayer::mpeg::imdct
