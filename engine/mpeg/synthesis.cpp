#include "engine/mpeg/synthesis.h"

#include <algorithm>
#include <cstring>

#include "engine/mpeg/mpeg_tables.h"
#include "engine/mpeg/vec4.h"

namespace vplayer::mpeg {
namespace {

// The 32-point DCT output a of a slot as the two history rows the window reads:
// first = a[16..31], 0, -a[31..17]; second = -a[16..0], -a[1..15].
void FoldSlot32(const float* a, float* first, float* second) {
  for (int q = 0; q < 16; q += 4) {
    Store4(first + q, Load4(a + 16 + q));
    Store4(second + 16 + q, -Load4(a + q));
    Store4(second + q, -Reversed(Load4(a + 13 - q)));
  }
  const V4 top = -Reversed(Load4(a + 28));  // -a31, -a30, -a29, -a28
  Store4(first + 16, __builtin_shufflevector(top, V4{}, 4, 0, 1, 2));  // 0, -a31, -a30, -a29
  for (int q = 4; q < 16; q += 4) Store4(first + 16 + q, -Reversed(Load4(a + 29 - q)));
}

}  // namespace

void FastDct(const float* in, float* out, int n) { KernelsFor(SimdLevel::Scalar).dctSlots(in, out, 1, n); }

void PolyphaseSynthesis::Reset() {
  std::memset(history_, 0, sizeof history_);
  index_ = 0;
}

void PolyphaseSynthesis::RunSlots(const float* subbands, int count, int shift, float* out, const DspKernels& kernels) {
  constexpr int kBatch = 8;  // slots whose DCTs are done together, one per SIMD lane
  const int n = 32 >> shift;
  alignas(32) float dct[kBatch][32];
  for (int s = 0; s < count; s += kBatch) {
    const int batch = std::min(kBatch, count - s);
    kernels.dctSlots(subbands + 32 * s, dct[0], batch, n);
    for (int b = 0; b < batch; b += 2) Window(dct[b], std::min(2, batch - b), shift, out + (s + b) * n, kernels);
  }
}

void PolyphaseSynthesis::Fold(const float* a, int n) {
  float* first = history_[index_][0];
  float* second = history_[index_][1];
  if (n == 32) {
    FoldSlot32(a, first, second);
    return;
  }
  const int half = n / 2;
  for (int j = 0; j < half; ++j) {
    first[j] = a[half + j];
    second[j] = -a[half - j];
  }
  first[half] = 0.0f;
  second[half] = -a[0];
  for (int j = half + 1; j < n; ++j) {
    first[j] = -a[3 * half - j];
    second[j] = -a[j - half];
  }
}

void PolyphaseSynthesis::Window(const float* a, int slots, int shift, float* out, const DspKernels& kernels) {
  const int n = 32 >> shift;
  // Each slot reads the 16 newest rows of the ring, which is twice as long, so the next slot's
  // row does not overwrite the oldest one this slot reads.
  const float* rows[2][16];
  for (int k = 0; k < slots; ++k) {
    Fold(a + 32 * k, n);
    for (int m = 0; m < 16; ++m) rows[k][m] = history_[(index_ + m) % kRing][m & 1];
    index_ = (index_ + kRing - 1) % kRing;
  }
  const auto& window = Tables().synthesisWindow;
  if (shift == 0) {
    kernels.window32(rows[0], slots, window, out);
    return;
  }
  for (int k = 0; k < slots; ++k) {
    float acc[32] = {};
    for (int m = 0; m < 16; ++m) {
      const float* w = window[m];
      for (int j = 0; j < n; ++j) acc[j] += w[j << shift] * rows[k][m][j];
    }
    std::memcpy(out + k * n, acc, sizeof(float) * static_cast<size_t>(n));
  }
}

}  // namespace vplayer::mpeg
