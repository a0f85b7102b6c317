// Polyphase synthesis of one channel: 32 (16, 8) subband samples in, as many PCM samples out.
#pragma once

namespace vplayer::mpeg {

class PolyphaseSynthesis {
 public:
  void Reset();
  // shift 0, 1 or 2 synthesises the lowest 32 >> shift subbands at that fraction of the rate.
  // Writes 32 >> shift samples on the 16-bit scale.
  void Run(const float* subbands, int shift, float* out);

 private:
  alignas(32) float history_[16][2][32] = {};
  int index_ = 0;
};

// Unnormalised DCT-II: out[i] = sum_k in[k] cos(i (2k + 1) pi / (2n)), n = 32, 16 or 8.
void FastDct(const float* in, float* out, int n);

}  // namespace vplayer::mpeg
