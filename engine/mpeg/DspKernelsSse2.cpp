// SSE2 versions of the decoder's kernels (x86 only).
#include <xmmintrin.h>
#include <emmintrin.h>

#include "engine/mpeg/DspKernels.h"
#include "engine/mpeg/SynthesisDct.h"

namespace vplayer::mpeg {
namespace {
using V4 = float __attribute__((vector_size(16)));

// Runs the DCT on four slots at once: load transposes four rows stride floats apart so each vector
// lane carries one row's element, and store transposes back, letting DctSlotsInLanes work on whole
// columns.
void DctSlotsSse2(const float* in, float* out, int count, int n) {
  const auto load = [](const float* rows, int stride, V4* columns) {
    __m128 r0 = _mm_loadu_ps(rows), r1 = _mm_loadu_ps(rows + stride);
    __m128 r2 = _mm_loadu_ps(rows + 2 * stride), r3 = _mm_loadu_ps(rows + 3 * stride);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    columns[0] = r0;
    columns[1] = r1;
    columns[2] = r2;
    columns[3] = r3;
  };
  const auto store = [](const V4* columns, float* rows, int stride) {
    __m128 r0 = columns[0], r1 = columns[1], r2 = columns[2], r3 = columns[3];
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(rows, r0);
    _mm_storeu_ps(rows + stride, r1);
    _mm_storeu_ps(rows + 2 * stride, r2);
    _mm_storeu_ps(rows + 3 * stride, r3);
  };
  dct::DctSlotsInLanes<V4, 4>(in, out, count, n, load, store);
}

// Eight four-float accumulators cover the 32 outputs, each adding products in the same m order as
// the scalar loop, so the sums are bit-equal.
void Window32Sse2(const float* const* rows, const float (*window)[32], float* out) {
  __m128 acc[8];
  for (__m128& a : acc) a = _mm_setzero_ps();
  for (int m = 0; m < 16; ++m) {
    const float* v = rows[m];
    const float* w = window[m];
    for (int q = 0; q < 8; ++q)
      acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(_mm_loadu_ps(w + 4 * q), _mm_loadu_ps(v + 4 * q)));
  }
  for (int q = 0; q < 8; ++q) _mm_storeu_ps(out + 4 * q, acc[q]);
}

// Columns 0 to 15 go through four vectors; columns 16 and 17 do not fill a vector and are summed
// in scalar.
void Dct4LongSse2(const float* x, const float (*matrix)[18], float* c) {
  __m128 acc[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  float c16 = 0.0f, c17 = 0.0f;
  for (int k = 0; k < 18; ++k) {
    const float xk = x[k];
    const __m128 xv = _mm_set1_ps(xk);
    const float* row = matrix[k];
    for (int q = 0; q < 4; ++q) acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(xv, _mm_loadu_ps(row + 4 * q)));
    c16 += xk * row[16];
    c17 += xk * row[17];
  }
  for (int q = 0; q < 4; ++q) _mm_storeu_ps(c + 4 * q, acc[q]);
  c[16] = c16;
  c[17] = c17;
}

// Four samples clipped to the 16-bit range and truncated toward zero.
inline __m128i ToInt32(const float* p) {
  // Clamping before _mm_cvttps_epi32 keeps values inside the int16 range, so the later saturating
  // pack never changes them.
  const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
  return _mm_cvttps_epi32(v);
}

void ToPcm16Sse2(const float* left, const float* right, int n, int16_t* out) {
  int j = 0;
  if (right == nullptr) {
    for (; j + 8 <= n; j += 8)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(ToInt32(left + j), ToInt32(left + j + 4)));
  } else {
    // Eight frames per pass: each pack gives eight samples of one channel, and unpacklo/unpackhi
    // interleave them into L0 R0 .. L3 R3, then L4 R4 .. L7 R7, 16 shorts in all.
    for (; j + 8 <= n; j += 8) {
      const __m128i l = _mm_packs_epi32(ToInt32(left + j), ToInt32(left + j + 4));
      const __m128i r = _mm_packs_epi32(ToInt32(right + j), ToInt32(right + j + 4));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), _mm_unpacklo_epi16(l, r));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j + 8), _mm_unpackhi_epi16(l, r));
    }
  }
  // The remainder under eight goes to the scalar kernel; e.g. stereo n = 10 converts frames 8 and
  // 9 into out + 16.
  if (j < n) KernelsFor(SimdLevel::Scalar).toPcm16(left + j, right ? right + j : nullptr, n - j, out + (right ? 2 * j : j));
}
}  // namespace

const DspKernels& Sse2Kernels() {
  // SSE2 has no gather: the table look-ups of the requantisation stay scalar.
  static const DspKernels kernels{SimdLevel::Sse2, DctSlotsSse2, Window32Sse2, Dct4LongSse2, KernelsFor(SimdLevel::Scalar).requantize, ToPcm16Sse2};
  return kernels;
}

}  // namespace vplayer::mpeg
