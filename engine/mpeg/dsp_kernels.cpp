/*
 * Builds the cosine and window tables that every kernel version reads, defines the plain C++
 * kernels, and picks a kernel set for the processor. DctFactors and ImdctFactors each compute
 * their table once, on first call, in a function-local static, so the scalar and SIMD kernels read
 * the same floats. KernelsFor gives the scalar set whenever CpuSupports rejects the level, and
 * BestKernels asks once and keeps a reference to the AVX2 set or, failing that, to whatever
 * KernelsFor gives for SSE2.
 */
#include "engine/mpeg/dsp_kernels.h"

#include <cmath>
#include <numbers>

#include "engine/mpeg/imdct.h"
#include "engine/mpeg/synthesis_dct.h"

namespace vplayer::mpeg {

namespace dct {
const Factors& DctFactors() {
  static const Factors factors = [] {
    Factors f{};
    // Level l is an n = 2^l point stage, and only k < n / 2 is filled; level 1 (n = 2, k = 0)
    // gives 0.5 / cos(pi / 4), about 0.7071. Level 0 stays zero from f{}.
    for (int level = 1; level <= 5; ++level) {
      const int n = 1 << level;
      for (int k = 0; k < n / 2; ++k)
        f.factors[level][k] = static_cast<float>(0.5 / std::cos((2 * k + 1) * std::numbers::pi / (2 * n)));
    }
    return f;
  }();
  return factors;
}
}  // namespace dct

namespace imdct {
const Factors& ImdctFactors() {
  static const Factors factors = [] {
    constexpr double kPi = std::numbers::pi;
    Factors f{};
    for (int k = 0; k < 18; ++k) f.pre[k] = static_cast<float>(2 * std::cos((2 * k + 1) * kPi / 72));
    for (int m = 0; m < 9; ++m) {
      for (int k = 0; k < 9; ++k) {
        // For m = 0 every even factor is cos 0 = 1, so the first even output is a plain sum of
        // s[k].
        f.even[m][k] = static_cast<float>(std::cos(kPi * m * (2 * k + 1) / 18));
        f.odd[m][k] = static_cast<float>(std::cos(kPi * (2 * m + 1) * (2 * k + 1) / 36));
      }
    }
    for (int k = 0; k < 6; ++k) {
      for (int j = 0; j < 6; ++j) f.shortDct[k][j] = static_cast<float>(std::cos(kPi / 24 * (2 * j + 1) * (2 * k + 1)));
    }
    // The long windows (normal, start, stop), and the 12-point short window; the IMDCT's
    // outputs past the first quarter (the first quarter of each short one) change sign.
    for (int i = 0; i < 36; ++i) {
      const double normal = std::sin(kPi / 36 * (i + 0.5));
      double start = normal, stop = normal;
      // Start window: the normal sine up to 17, ones over 18..23, a falling short-window quarter
      // over 24..29 (i = 24 gives sin(97.5 degrees), about 0.991), zeros over 30..35; the stop
      // window mirrors it on the first half.
      if (i >= 18) start = i < 24 ? 1.0 : (i < 30 ? std::sin(kPi / 12 * (i - 18 + 0.5)) : 0.0);
      if (i < 18) stop = i < 6 ? 0.0 : (i < 12 ? std::sin(kPi / 12 * (i - 6 + 0.5)) : 1.0);
      const double sign = i < 9 ? 1.0 : -1.0;
      f.longWindow[0][i] = static_cast<float>(sign * normal);
      f.longWindow[1][i] = static_cast<float>(sign * start);
      f.longWindow[3][i] = static_cast<float>(sign * stop);
    }
    // Here only i < 3 keeps its sign, the first quarter of the 12 outputs.
    for (int i = 0; i < 12; ++i) f.shortWindow[i] = static_cast<float>((i < 3 ? 1.0 : -1.0) * std::sin(kPi / 12 * (i + 0.5)));
    return f;
  }();
  return factors;
}
}  // namespace imdct

#if defined(__x86_64__) || defined(__i386__)
// Defined in the SSE2 and AVX2 files, which are built with their own instruction sets.
const DspKernels& Sse2Kernels();
const DspKernels& Avx2Kernels();
#endif

namespace {

// Slots sit 32 floats apart in both `in` and `out`, even when n is 16 or 8.
void DctSlotsScalar(const float* in, float* out, int count, int n) {
  const dct::Factors& f = dct::DctFactors();
  for (int s = 0; s < count; ++s) dct::DctOf(in + 32 * s, out + 32 * s, n, f);
}

void Window32Scalar(const float* const* rows, int slots, const float (*window)[32], float* out) {
  for (int k = 0; k < slots; ++k) {
    // Sums start at zero and add m = 0..15 in order, a separate multiply then add, which is the
    // order the SIMD versions keep so the results match bit for bit.
    float acc[32] = {};
    for (int m = 0; m < 16; ++m) {
      const float* v = rows[16 * k + m];
      const float* w = window[m];
      for (int j = 0; j < 32; ++j) acc[j] += w[j] * v[j];
    }
    for (int j = 0; j < 32; ++j) out[32 * k + j] = acc[j];
  }
}

void ImdctLongScalar(const float* xr, int first, int count, const float* window, float (*overlap)[32],
                     float (*out)[32]) {
  imdct::LongBlocksOneByOne(xr, first, first + count, window, overlap, out);
}

void ImdctShortScalar(const float* xr, int first, int count, float (*overlap)[32], float (*out)[32]) {
  imdct::ShortBlocksOneByOne(xr, first, first + count, overlap, out);
}

inline int16_t ToSample16(float v) {
  v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
  return static_cast<int16_t>(static_cast<int>(v));
}

// Mono writes n samples; stereo interleaves left and right, so `out` must hold 2n.
void ToPcm16Scalar(const float* left, const float* right, int n, int16_t* out) {
  if (right == nullptr) {
    for (int j = 0; j < n; ++j) out[j] = ToSample16(left[j]);
    return;
  }
  for (int j = 0; j < n; ++j) {
    out[2 * j] = ToSample16(left[j]);
    out[2 * j + 1] = ToSample16(right[j]);
  }
}

// The order follows DspKernels' fields: level, dctSlots, window32, imdctLong, imdctShort, toPcm16.
const DspKernels kScalar{SimdLevel::Scalar, DctSlotsScalar, Window32Scalar, ImdctLongScalar, ImdctShortScalar,
                        ToPcm16Scalar};
}  // namespace

bool CpuSupports(SimdLevel level) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // a decoder made by a static constructor may ask before libgcc did
  switch (level) {
    case SimdLevel::Scalar: return true;
    case SimdLevel::Sse2: return __builtin_cpu_supports("sse2");
    case SimdLevel::Avx2: return __builtin_cpu_supports("avx2");
  }
  // Reached only by a value outside the three enumerators.
  return false;
#else
  return level == SimdLevel::Scalar;
#endif
}

const DspKernels& KernelsFor(SimdLevel level) {
#if defined(__x86_64__) || defined(__i386__)
  // Support is checked first, so asking for AVX2 on a processor without it gives the scalar set,
  // not SSE2.
  if (!CpuSupports(level)) return kScalar;
  if (level == SimdLevel::Avx2) return Avx2Kernels();
  if (level == SimdLevel::Sse2) return Sse2Kernels();
#endif
  (void)level;
  return kScalar;
}

const DspKernels& BestKernels() {
  // The static local runs the check only once; without AVX2 the SSE2 request itself falls back to
  // scalar where SSE2 is also missing, and on other processors both branches give the scalar set.
  static const DspKernels& best = CpuSupports(SimdLevel::Avx2) ? KernelsFor(SimdLevel::Avx2) : KernelsFor(SimdLevel::Sse2);
  return best;
}

}  // namespace vplayer::mpeg
