// VisData blocks for tests: silence, a loud sine and a block with chosen spectrum bins.
#pragma once

#include <cmath>
#include <cstring>

#include "visualizations/common/vis_interface.h"

namespace vis::testing {
inline VisData SilentBlock() {
  VisData d;
  std::memset(&d, 0, sizeof d);
  return d;
}

// Every spectrum bin of both channels set to the given magnitude, waveform a full-scale
// square wave (loud enough for a beat).
inline VisData LoudBlock(std::uint8_t magnitude) {
  VisData d = SilentBlock();
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kVisWaveformSamples; ++i) d.waveform[c][i] = (i / 16) % 2 ? 127 : -127;
    std::memset(d.spectrum[c], magnitude, kVisSpectrumBins);
  }
  return d;
}

inline VisData SineBlock(double cyclesPerBlock, double amplitude) {
  VisData d = SilentBlock();
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kVisWaveformSamples; ++i)
      d.waveform[c][i] = static_cast<std::int8_t>(amplitude * std::sin(6.283185307179586 * cyclesPerBlock * i / 512.0));
  return d;
}
}  // namespace vis::testing
