// SSE2 versions of the decoder's kernels (x86 only).
#include <xmmintrin.h>
#include <emmintrin.h>

#include "engine/mpeg/dsp_kernels.h"
#include "engine/mpeg/imdct.h"
#include "engine/mpeg/synthesis_dct.h"

namespace vplayer::mpeg {
namespace {
using V4 = float __attribute__((vector_size(16)));

// The lambdas turn four rows, `stride` floats apart, into four vectors holding one column each and
// back again, so DctSlotsInLanes can run four slots side by side, one per lane.
void DctSlotsSse2(const float* in, float* out, int count, int n) {
  const auto load = [](const float* rows, int stride, V4* columns) {
    __m128 r0 = _mm_loadu_ps(rows), r1 = _mm_loadu_ps(rows + stride);
    __m128 r2 = _mm_loadu_ps(rows + 2 * stride), r3 = _mm_loadu_ps(rows + 3 * stride);
    // Afterwards r0 holds element 0 of all four rows, r1 element 1, and so on; the store lambda
    // transposes back the same way.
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

void Window32Sse2(const float* const* rows, int slots, const float (*window)[32], float* out) {
  for (int k = 0; k < slots; ++k) {
    // Eight four-float accumulators cover the 32 outputs of a slot; multiply and add stay separate
    // instructions and m runs in order, as in the scalar kernel.
    __m128 acc[8];
    for (__m128& a : acc) a = _mm_setzero_ps();
    for (int m = 0; m < 16; ++m) {
      const float* v = rows[16 * k + m];
      const float* w = window[m];
      for (int q = 0; q < 8; ++q)
        acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(_mm_loadu_ps(w + 4 * q), _mm_loadu_ps(v + 4 * q)));
    }
    for (int q = 0; q < 8; ++q) _mm_storeu_ps(out + 32 * k + 4 * q, acc[q]);
  }
}

// The IMDCT's lanes: one subband each.
struct ImdctLanes4 {
  using T = V4;
  static constexpr int kCount = 4;
  // Line k of four subbands (rows 18 floats apart) into lane l of x[k].
  static void LoadLines(const float* rows, T* x) {
    for (int k = 0; k < 16; k += 4) {
      __m128 r0 = _mm_loadu_ps(rows + k), r1 = _mm_loadu_ps(rows + 18 + k);
      __m128 r2 = _mm_loadu_ps(rows + 36 + k), r3 = _mm_loadu_ps(rows + 54 + k);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      x[k] = r0;
      x[k + 1] = r1;
      x[k + 2] = r2;
      x[k + 3] = r3;
    }
    for (int k = 16; k < 18; ++k) x[k] = _mm_setr_ps(rows[k], rows[18 + k], rows[36 + k], rows[54 + k]);
  }
  // -1 in the lanes of odd subbands.
  static T OddSubbandSigns(int sb) { return (sb & 1) ? T{-1, 1, -1, 1} : T{1, -1, 1, -1}; }
  static T Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, T v) { _mm_storeu_ps(p, v); }
};


// Four samples clipped to the 16-bit range and truncated toward zero.
inline __m128i ToInt32(const float* p) {
  // max then min clamps to [-32768, 32767] before _mm_cvttps_epi32 truncates toward zero, so the
  // later saturating pack never has to clip.
  const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
  return _mm_cvttps_epi32(v);
}

void ToPcm16Sse2(const float* left, const float* right, int n, int16_t* out) {
  int j = 0;
  if (right == nullptr) {
    // Eight samples per pass: two groups of four packed into one register of eight int16s.
    for (; j + 8 <= n; j += 8)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(ToInt32(left + j), ToInt32(left + j + 4)));
  } else {
    for (; j + 8 <= n; j += 8) {
      const __m128i l = _mm_packs_epi32(ToInt32(left + j), ToInt32(left + j + 4));
      const __m128i r = _mm_packs_epi32(ToInt32(right + j), ToInt32(right + j + 4));
      // unpacklo interleaves the first four of l and r into L0 R0 L1 R1 ..., unpackhi the last
      // four, so eight frames fill 16 outputs.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), _mm_unpacklo_epi16(l, r));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j + 8), _mm_unpackhi_epi16(l, r));
    }
  }
  // Fewer than eight left go to the scalar kernel, with `out` advanced by 2j in stereo; n = 13
  // runs one vector pass and 5 scalar samples, n = 1152 leaves no tail.
  if (j < n) KernelsFor(SimdLevel::Scalar).toPcm16(left + j, right ? right + j : nullptr, n - j, out + (right ? 2 * j : j));
}
}  // namespace

const DspKernels& Sse2Kernels() {
  // Built on first call; Avx2Kernels takes its toPcm16 from this set.
  static const DspKernels kernels{SimdLevel::Sse2, DctSlotsSse2, Window32Sse2, imdct::LongBlocks<ImdctLanes4>,
                                  imdct::ShortBlocks<ImdctLanes4>, ToPcm16Sse2};
  return kernels;
}

}  // namespace vplayer::mpeg
