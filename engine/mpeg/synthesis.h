// Polyphase synthesis of one channel: 32 (16, 8) subband samples in, as many PCM samples out.
#pragma once

#include "engine/mpeg/dsp_kernels.h"

namespace vplayer::mpeg {

class PolyphaseSynthesis {
 public:
  void Reset();
  // shift 0, 1 or 2 synthesises the lowest 32 >> shift subbands at that fraction of the rate.
  // Writes 32 >> shift samples on the 16-bit scale.
  void Run(const float* subbands, int shift, float* out) { RunSlots(subbands, 1, shift, out, KernelsFor(SimdLevel::Scalar)); }
  // `count` slots of 32 subband values each (subbands[32 * s + k]); slot s writes its
  // 32 >> shift samples to out + s * (32 >> shift). The kernels choose the instruction set.
  void RunSlots(const float* subbands, int count, int shift, float* out, const DspKernels& kernels);

 private:
  // The DCT output of a slot as the newest history row (two halves the window reads).
  void Fold(const float* a, int n);
  // One or two slots (their DCT outputs 32 floats apart) through the history and the window.
  void Window(const float* a, int slots, int shift, float* out, const DspKernels& kernels);

  static constexpr int kRing = 32;
  alignas(32) float history_[kRing][2][32] = {};
  int index_ = 0;
};

// Unnormalised DCT-II: out[i] = sum_k in[k] cos(i (2k + 1) pi / (2n)), n = 32, 16 or 8.
void FastDct(const float* in, float* out, int n);

}  // namespace vplayer::mpeg
