// AVX2 versions of the decoder's kernels (x86 only; this file is built with -mavx2 and runs
// only where the processor reports AVX2). Multiplications and additions stay separate (no
// fused multiply-add), so the results equal the other versions'.
#include <immintrin.h>

#include "engine/mpeg/DspKernels.h"
#include "engine/mpeg/SynthesisDct.h"

namespace vplayer::mpeg {
const DspKernels& Sse2Kernels();

namespace {
using V8 = float __attribute__((vector_size(32)));

void DctSlotsAvx2(const float* in, float* out, int count, int n) { dct::DctSlotsInLanes<V8, 8>(in, out, count, n); }

void Window32Avx2(const float* const* rows, const float (*window)[32], float* out) {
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

void Dct4LongAvx2(const float* x, const float (*matrix)[18], float* c) {
  __m256 acc0 = _mm256_setzero_ps(), acc1 = _mm256_setzero_ps();
  float c16 = 0.0f, c17 = 0.0f;
  for (int k = 0; k < 18; ++k) {
    const float xk = x[k];
    const __m256 xv = _mm256_set1_ps(xk);
    const float* row = matrix[k];
    acc0 = _mm256_add_ps(acc0, _mm256_mul_ps(xv, _mm256_loadu_ps(row)));
    acc1 = _mm256_add_ps(acc1, _mm256_mul_ps(xv, _mm256_loadu_ps(row + 8)));
    c16 += xk * row[16];
    c17 += xk * row[17];
  }
  _mm256_storeu_ps(c, acc0);
  _mm256_storeu_ps(c + 8, acc1);
  c[16] = c16;
  c[17] = c17;
}
void RequantizeAvx2(const int* values, int count, float gain, const float* pow43, float* xr) {
  const __m256 positive = _mm256_set1_ps(gain);
  const __m256 signBit = _mm256_set1_ps(-0.0f);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i));
    const __m256 m = _mm256_i32gather_ps(pow43, _mm256_abs_epi32(v), 4);
    // The sign of the value moves to the gain: (v < 0 ? -gain : gain) * m.
    const __m256 negative = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_setzero_si256(), v));
    const __m256 g = _mm256_xor_ps(positive, _mm256_and_ps(negative, signBit));
    _mm256_storeu_ps(xr + i, _mm256_mul_ps(g, m));
  }
  for (; i < count; ++i) {
    const int v = values[i];
    xr[i] = (v < 0 ? -gain : gain) * pow43[v < 0 ? -v : v];
  }
}
}  // namespace

const DspKernels& Avx2Kernels() {
  // The PCM conversion is memory-bound: the SSE2 one serves.
  static const DspKernels kernels{SimdLevel::Avx2, DctSlotsAvx2, Window32Avx2, Dct4LongAvx2, RequantizeAvx2, Sse2Kernels().toPcm16};
  return kernels;
}

}  // namespace vplayer::mpeg
