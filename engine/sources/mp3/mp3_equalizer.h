// The MP3 player's equalizer curve: ten bands plus a preamp (dB, each -20..20) joined by a
// natural cubic spline and turned into decoder gains.
#pragma once

#include <array>

namespace vplayer {

struct Mp3EqualizerRecord {
  int preamp = 0;
  std::array<int, 10> bands{};
  friend bool operator==(const Mp3EqualizerRecord&, const Mp3EqualizerRecord&) = default;
};

// Preamp and bands clamped to -20..20.
Mp3EqualizerRecord ClampEqualizer(const Mp3EqualizerRecord& record);

// Gain 2^(spline(x) / 10) of the curve through (i, band[i] + preamp), x in 0..9.
double EqualizerGainAt(const Mp3EqualizerRecord& record, double x);

// Per frequency line, for Layer III (576 lines).
std::array<float, 576> EqualizerLineGains(const Mp3EqualizerRecord& record);
// Per sub-band, for Layers I and II (32 sub-bands).
std::array<float, 32> EqualizerSubbandGains(const Mp3EqualizerRecord& record);

}  // namespace vplayer
