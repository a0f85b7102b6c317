// Turns 512 stereo samples into a VisData block: signed 8-bit waveforms and 256-bin
// magnitude spectra on an 80 dB scale (0 dBFS sine -> 255).
#pragma once

#include <array>
#include <vector>

#include "visualizations/common/vis_interface.h"

namespace vishost {
class CVisDataBuilder {
 public:
  CVisDataBuilder();
  VisData Build(const float* left, const float* right) const;

  // One channel's spectrum, exposed for tests.
  void Spectrum(const float* samples, std::uint8_t* bins) const;

 private:
  std::array<double, kVisWaveformSamples> window_;
  std::vector<double> cosines_;  // 512 entries: cos(2 pi k / 512)
  std::vector<double> sines_;
  double amplitudeScale_;
};
}  // namespace vishost
