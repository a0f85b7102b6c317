/*
 * Holds the portable scalar versions of the decoder's DSP kernels, bundled in the DspKernels table
 * kScalar, and picks a table by processor level. KernelsFor falls back to kScalar whenever
 * CpuSupports denies the level. BestKernels settles once on AVX2, else SSE2, else scalar. The DCT
 * factor table is built on first use and shared by the callers of DctFactors.
 */
#include "engine/mpeg/DspKernels.h"

#include <cmath>
#include <numbers>

#include "engine/mpeg/SynthesisDct.h"

namespace vplayer::mpeg {

namespace dct {
const Factors& DctFactors() {
  static const Factors factors = [] {
    Factors f{};
    // Level L covers an n = 2^L point stage and fills n/2 factors; e.g. level 1, k 0 gives 0.5 /
    // cos(pi/4) ≈ 0.7071, and level 5 fills all 16 columns.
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

#if defined(__x86_64__) || defined(__i386__)
const DspKernels& Sse2Kernels();
const DspKernels& Avx2Kernels();
#endif

namespace {

void DctSlotsScalar(const float* in, float* out, int count, int n) {
  const dct::Factors& f = dct::DctFactors();
  for (int s = 0; s < count; ++s) dct::DctOf(in + 32 * s, out + 32 * s, n, f);
}

// Each of the 32 outputs sums 16 window-by-history products with m ascending, the order the SIMD
// versions keep so their results match.
void Window32Scalar(const float* const* rows, const float (*window)[32], float* out) {
  float acc[32] = {};
  for (int m = 0; m < 16; ++m) {
    const float* v = rows[m];
    const float* w = window[m];
    for (int j = 0; j < 32; ++j) acc[j] += w[j] * v[j];
  }
  for (int j = 0; j < 32; ++j) out[j] = acc[j];
}

// Computes c[j] = sum over k of x[k] * matrix[k][j], an 18-by-18 product with x as a row vector.
void Dct4LongScalar(const float* x, const float (*matrix)[18], float* c) {
  for (int j = 0; j < 18; ++j) c[j] = 0.0f;
  for (int k = 0; k < 18; ++k) {
    const float xk = x[k];
    for (int j = 0; j < 18; ++j) c[j] += xk * matrix[k][j];
  }
}

void RequantizeScalar(const int* values, int count, float gain, const float* pow43, float* xr) {
  for (int i = 0; i < count; ++i) {
    const int v = values[i];
    // pow43 must cover the largest |v|; e.g. v = -3 gives -gain * pow43[3].
    xr[i] = (v < 0 ? -gain : gain) * pow43[v < 0 ? -v : v];
  }
}

inline int16_t ToSample16(float v) {
  // Clamps before converting, so out-of-range floats saturate instead of overflowing int; the cast
  // truncates toward zero, e.g. -1.7 gives -1.
  v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
  return static_cast<int16_t>(static_cast<int>(v));
}

void ToPcm16Scalar(const float* left, const float* right, int n, int16_t* out) {
  // A null right channel means mono output of n samples; otherwise 2n samples are written as left,
  // right pairs.
  if (right == nullptr) {
    for (int j = 0; j < n; ++j) out[j] = ToSample16(left[j]);
    return;
  }
  for (int j = 0; j < n; ++j) {
    out[2 * j] = ToSample16(left[j]);
    out[2 * j + 1] = ToSample16(right[j]);
  }
}

const DspKernels kScalar{SimdLevel::Scalar, DctSlotsScalar, Window32Scalar, Dct4LongScalar, RequantizeScalar, ToPcm16Scalar};
}  // namespace

bool CpuSupports(SimdLevel level) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // a decoder made by a static constructor may ask before libgcc did
  switch (level) {
    case SimdLevel::Scalar: return true;
    case SimdLevel::Sse2: return __builtin_cpu_supports("sse2");
    case SimdLevel::Avx2: return __builtin_cpu_supports("avx2");
  }
  return false;
#else
  return level == SimdLevel::Scalar;
#endif
}

const DspKernels& KernelsFor(SimdLevel level) {
#if defined(__x86_64__) || defined(__i386__)
  if (!CpuSupports(level)) return kScalar;
  if (level == SimdLevel::Avx2) return Avx2Kernels();
  if (level == SimdLevel::Sse2) return Sse2Kernels();
#endif
  (void)level;
  return kScalar;
}

const DspKernels& BestKernels() {
  // Initialised once. Without AVX2 the SSE2 request itself falls back to scalar if SSE2 is
  // missing, and off x86 both calls yield kScalar.
  static const DspKernels& best = CpuSupports(SimdLevel::Avx2) ? KernelsFor(SimdLevel::Avx2) : KernelsFor(SimdLevel::Sse2);
  return best;
}

}  // namespace vplayer::mpeg
