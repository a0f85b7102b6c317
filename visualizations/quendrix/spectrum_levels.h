// Smoothed spectrum levels per channel and bin (8.8 fixed point, 0..0xFF00): they jump up
// to each new louder value and fall at a fixed rate per second.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "visualizations/common/vis_interface.h"

namespace quendrix {
struct BandLevels {
  double left = 0;
  double right = 0;
  bool beat = false;
};

class CSpectrumLevels {
 public:
  static constexpr int kMaxLevel = 0xFF00;

  explicit CSpectrumLevels(int decayRate);

  // Decays by the time since the last decay, then takes the block's loudness and bins.
  void Update(const VisData& data, std::uint32_t nowMs);
  void Decay(std::uint32_t nowMs);

  // Average level of the bins first..last of each channel, and whether the block is loud.
  BandLevels Band(int first, int last) const;

  int Level(int channel, int bin) const { return levels_[channel][bin]; }
  double Loudness(int channel) const { return loudness_[channel]; }
  static int LogCurve(int v);  // (int)(v * ln(v + 1))

 private:
  std::array<std::array<int, kVisSpectrumBins>, 2> levels_{};
  std::array<std::uint32_t, kVisSpectrumBins> weight_;  // 16.16, all 1.0
  std::array<int, 256> curve_;
  int decayRate_;
  std::optional<std::uint32_t> decayBase_;
  std::array<double, 2> loudness_{};
};
}  // namespace quendrix
