#include "visualizations/host/vis_data_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vishost {
namespace {
constexpr int kN = kVisWaveformSamples;
constexpr double kFloorDb = -80.0;

// Sound files may hold NaN or infinity; such samples count as silence.
double Finite(float v) { return std::isfinite(v) ? static_cast<double>(v) : 0.0; }

std::int8_t ToWaveformSample(float v) {
  const double scaled = std::nearbyint(std::clamp(Finite(v), -1.0, 1.0) * 127.0);
  return static_cast<std::int8_t>(scaled);
}
}  // namespace

// A plain DFT of 256 bins: fast enough at this size, and the same bytes on every machine
// (no processor-specific transform paths), which keeps the golden frames stable.
CVisDataBuilder::CVisDataBuilder() : cosines_(kN), sines_(kN) {
  double windowSum = 0;
  for (int i = 0; i < kN; ++i) {
    window_[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kN);
    windowSum += window_[i];
    cosines_[i] = std::cos(2 * std::numbers::pi * i / kN);
    sines_[i] = std::sin(2 * std::numbers::pi * i / kN);
  }
  amplitudeScale_ = 2.0 / windowSum;  // a full-scale sine reads 1.0
}

void CVisDataBuilder::Spectrum(const float* samples, std::uint8_t* bins) const {
  std::array<double, kN> windowed;
  for (int i = 0; i < kN; ++i) windowed[i] = Finite(samples[i]) * window_[i];
  for (int k = 0; k < kVisSpectrumBins; ++k) {
    double re = 0, im = 0;
    int phase = 0;
    for (int i = 0; i < kN; ++i) {
      re += windowed[i] * cosines_[phase];
      im -= windowed[i] * sines_[phase];
      phase = (phase + k) & (kN - 1);
    }
    const double amplitude = std::sqrt(re * re + im * im) * amplitudeScale_;
    const double db = amplitude > 0 ? 20.0 * std::log10(amplitude) : kFloorDb;
    const double level = (db - kFloorDb) * 255.0 / -kFloorDb;
    bins[k] = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
  }
}

VisData CVisDataBuilder::Build(const float* left, const float* right) const {
  VisData d;
  std::memset(&d, 0, sizeof d);
  for (int i = 0; i < kN; ++i) {
    d.waveform[0][i] = ToWaveformSample(left[i]);
    d.waveform[1][i] = ToWaveformSample(right[i]);
  }
  Spectrum(left, d.spectrum[0]);
  Spectrum(right, d.spectrum[1]);
  return d;
}
}  // namespace vishost
