// AVX2 versions of the decoder's kernels (x86 only; this file is built with -mavx2 and runs
// only where the processor reports AVX2). Multiplications and additions stay separate (no
// fused multiply-add), so the results equal the other versions'.
#include <immintrin.h>

#include "engine/mpeg/dsp_kernels.h"
#include "engine/mpeg/imdct.h"
#include "engine/mpeg/synthesis_dct.h"

namespace vplayer::mpeg {
const DspKernels& Sse2Kernels();

namespace {
using V8 = float __attribute__((vector_size(32)));

// Eight rows of eight floats <-> eight vectors holding one column each.
inline void Transpose8x8(__m256 r[8]) {
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
  r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
  r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
  r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
  r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
  r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
  r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
  r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

void DctSlotsAvx2(const float* in, float* out, int count, int n) {
  const auto load = [](const float* rows, int stride, V8* columns) {
    __m256 r[8];
    for (int l = 0; l < 8; ++l) r[l] = _mm256_loadu_ps(rows + stride * l);
    Transpose8x8(r);
    for (int j = 0; j < 8; ++j) columns[j] = r[j];
  };
  const auto store = [](const V8* columns, float* rows, int stride) {
    __m256 r[8];
    for (int j = 0; j < 8; ++j) r[j] = columns[j];
    Transpose8x8(r);
    for (int l = 0; l < 8; ++l) _mm256_storeu_ps(rows + stride * l, r[l]);
  };
  // Whole groups of eight; what is left, four at a time with the SSE2 kernel (the same
  // operations per lane).
  const int eights = count & ~7;
  dct::DctSlotsInLanes<V8, 8>(in, out, eights, n, load, store);
  if (eights < count) Sse2Kernels().dctSlots(in + 32 * eights, out + 32 * eights, count - eights, n);
}

// Two slots share each load of the window (and their eight sums run side by side).
void Window32Avx2(const float* const* rows, int slots, const float (*window)[32], float* out) {
  if (slots == 2) {
    __m256 acc[2][4];
    for (auto& slot : acc)
      for (__m256& a : slot) a = _mm256_setzero_ps();
    for (int m = 0; m < 16; ++m) {
      const float* w = window[m];
      const float* v0 = rows[m];
      const float* v1 = rows[16 + m];
      for (int q = 0; q < 4; ++q) {
        const __m256 wq = _mm256_loadu_ps(w + 8 * q);
        acc[0][q] = _mm256_add_ps(acc[0][q], _mm256_mul_ps(wq, _mm256_loadu_ps(v0 + 8 * q)));
        acc[1][q] = _mm256_add_ps(acc[1][q], _mm256_mul_ps(wq, _mm256_loadu_ps(v1 + 8 * q)));
      }
    }
    for (int k = 0; k < 2; ++k)
      for (int q = 0; q < 4; ++q) _mm256_storeu_ps(out + 32 * k + 8 * q, acc[k][q]);
    return;
  }
  __m256 acc[4];
  for (__m256& a : acc) a = _mm256_setzero_ps();
  for (int m = 0; m < 16; ++m) {
    const float* v = rows[m];
    const float* w = window[m];
    for (int q = 0; q < 4; ++q)
      acc[q] = _mm256_add_ps(acc[q], _mm256_mul_ps(_mm256_loadu_ps(w + 8 * q), _mm256_loadu_ps(v + 8 * q)));
  }
  for (int q = 0; q < 4; ++q) _mm256_storeu_ps(out + 8 * q, acc[q]);
}

// The IMDCT's lanes: one subband each.
struct ImdctLanes8 {
  using T = V8;
  static constexpr int kCount = 8;
  // Line k of eight subbands (rows 18 floats apart) into lane l of x[k].
  static void LoadLines(const float* rows, T* x) {
    for (int half = 0; half < 2; ++half) {
      __m256 r[8];
      for (int l = 0; l < 8; ++l) r[l] = _mm256_loadu_ps(rows + 18 * l + 8 * half);
      Transpose8x8(r);
      for (int k = 0; k < 8; ++k) x[8 * half + k] = r[k];
    }
    const __m256i at = _mm256_setr_epi32(0, 18, 36, 54, 72, 90, 108, 126);
    x[16] = _mm256_i32gather_ps(rows + 16, at, 4);
    x[17] = _mm256_i32gather_ps(rows + 17, at, 4);
  }
  // -1 in the lanes of odd subbands.
  static T OddSubbandSigns(int sb) {
    return (sb & 1) ? T{-1, 1, -1, 1, -1, 1, -1, 1} : T{1, -1, 1, -1, 1, -1, 1, -1};
  }
  static T Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, T v) { _mm256_storeu_ps(p, v); }
};


}  // namespace

const DspKernels& Avx2Kernels() {
  // The PCM conversion is memory-bound: the SSE2 one serves.
  static const DspKernels kernels{SimdLevel::Avx2, DctSlotsAvx2, Window32Avx2, imdct::LongBlocks<ImdctLanes8>,
                                  imdct::ShortBlocks<ImdctLanes8>, Sse2Kernels().toPcm16};
  return kernels;
}

}  // namespace vplayer::mpeg
