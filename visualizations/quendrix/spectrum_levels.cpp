/*
 * Keeps a peak-hold level per channel and spectrum bin for the emitters. Update first decays every
 * level by the time since the last decay. It then raises each bin to its log-curved new value when
 * that is higher, and records each channel's waveform loudness. Band averages a range of bins into
 * 0..1 levels and reports a beat when the block is loud. A decay rate of 0 never lowers levels, -1
 * clears them on each update, and any other rate lowers them linearly per second.
 */
#include "visualizations/quendrix/spectrum_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quendrix {
// Example: 255 gives (int)(255 * ln 256) = 1414.
int CSpectrumLevels::LogCurve(int v) { return static_cast<int>(v * std::log(v + 1.0)); }

CSpectrumLevels::CSpectrumLevels(int decayRate) : decayRate_(decayRate) {
  weight_.fill(0x10000);
  for (int v = 0; v < 256; ++v) curve_[v] = LogCurve(v);
}

void CSpectrumLevels::Decay(std::uint32_t now) {
  if (decayRate_ == 0) return;
  if (decayRate_ == -1) {
    for (auto& channel : levels_) channel.fill(0);
    return;
  }
  // The first decay only sets the base, so nothing is lost then.
  if (!decayBase_) decayBase_ = now;
  const std::int64_t elapsed = static_cast<std::uint32_t>(now - *decayBase_);
  // Example: rate 512 over 30 ms loses 15.
  const std::int64_t loss = elapsed * decayRate_ / 1000;
  for (auto& channel : levels_)
    for (int& level : channel) level = static_cast<int>(std::max<std::int64_t>(0, level - loss));
  *decayBase_ += static_cast<std::uint32_t>(loss * 1000 / decayRate_);
}

void CSpectrumLevels::Update(const VisData& data, std::uint32_t now) {
  Decay(now);
  for (int c = 0; c < 2; ++c) {
    int sum = 0;
    for (int i = 0; i < kVisWaveformSamples; ++i) sum += std::abs(static_cast<int>(data.waveform[c][i]));
    loudness_[c] = sum / 131072.0;
  }
  for (int c = 0; c < 2; ++c) {
    for (int bin = 0; bin < kVisSpectrumBins; ++bin) {
      // The weight of 1.0 in 16.16 divided by 256 makes the curve value an 8.8 level. Example:
      // spectrum 20 gives curve 60 and level 0x3C00; curve values from 255 up cap at kMaxLevel.
      const std::uint64_t product = std::uint64_t{static_cast<std::uint32_t>(curve_[data.spectrum[c][bin]])} * weight_[bin];
      const int candidate = product >= 0xFF0100 ? kMaxLevel : static_cast<int>(product / 256);
      levels_[c][bin] = std::max(levels_[c][bin], candidate);
    }
  }
}

BandLevels CSpectrumLevels::Band(int first, int last) const {
  // Needs first < last and both inside the bins; otherwise all zero and no beat.
  if (first >= last || first < 0 || last >= kVisSpectrumBins) return {};
  int left = 0, right = 0;
  for (int bin = first; bin <= last; ++bin) {
    left += levels_[0][bin] / 256;
    right += levels_[1][bin] / 256;
  }
  // Example: bins 0..2 each at 0x8000 sum to 384, and 384 / 512 gives 0.75.
  const double scale = (last - first) * 256.0;
  return {left / scale, right / scale, loudness_[0] + loudness_[1] > 0.45};
}
}  // namespace quendrix
