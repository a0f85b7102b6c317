// The decoder's numeric inner loops, in a plain C++ version (the reference) and SIMD versions
// (SSE2, and AVX2 where the processor has it). Every version performs the same float
// operations in the same order per sample, so their outputs agree to the bit; only the PCM
// conversion of a NaN may differ.
#pragma once

#include <cstdint>

namespace vplayer::mpeg {

enum class SimdLevel { Scalar, Sse2, Avx2 };

struct DspKernels {
  SimdLevel level;
  // DCT-II (see FastDct) of `count` slots: in[32 * s + k] -> out[32 * s + i], n = 32, 16 or 8.
  void (*dctSlots)(const float* in, float* out, int count, int n);
  // out[j] = sum over m = 0..15 of window[m][j] * rows[m][j], for j < 32, m in order.
  // For each of `slots` (1 or 2) slots: rows[16 * slot + m] are its 16 rows, out + 32 * slot
  // its output.
  void (*window32)(const float* const* rows, int slots, const float (*window)[32], float* out);
  // The IMDCT, window and overlap of subbands first .. first + count - 1 of xr ([subband][18]),
  // long blocks with `window` (ImdctFactors().longWindow[type]) or short blocks: the first 18
  // outputs plus the overlap go to out[slot][subband] (odd slots of odd subbands inverted),
  // the last 18 to overlap[slot][subband].
  void (*imdctLong)(const float* xr, int first, int count, const float* window, float (*overlap)[32], float (*out)[32]);
  void (*imdctShort)(const float* xr, int first, int count, float (*overlap)[32], float (*out)[32]);
  // 16-bit samples, clipped and truncated toward zero; right == null: mono.
  void (*toPcm16)(const float* left, const float* right, int n, int16_t* out);
};

// Whether this processor can run the level.
bool CpuSupports(SimdLevel level);
// The kernels of a level; the scalar ones when the processor cannot run it.
const DspKernels& KernelsFor(SimdLevel level);
// The fastest level this processor runs (decided once).
const DspKernels& BestKernels();

}  // namespace vplayer::mpeg
