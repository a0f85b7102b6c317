/*
 * Builds the decoder's equalizer gains from a band record. The band-plus-preamp values are knots
 * of a natural cubic spline at x = 0..9, and the curve is read as 2^(dB/10). Fixed segment bounds
 * map it onto Layer III lines or Layer I/II sub-bands.
 */
#include "engine/sources/mp3/mp3_equalizer.h"

#include <algorithm>
#include <cmath>

namespace vplayer {
namespace {
constexpr int kPoints = 10;

// Second derivatives of the natural cubic spline through (i, y[i]), i = 0..9.
std::array<double, kPoints> SplineSecondDerivatives(const std::array<double, kPoints>& y) {
  std::array<double, kPoints> m{};
  // This is the Thomas algorithm with natural ends m[0] = m[9] = 0, so the backward pass below
  // starts from m[9] = 0.
  std::array<double, kPoints> c{}, d{};  // tridiagonal solve, unit spacing: m[i-1] + 4m[i] + m[i+1] = 6 delta2
  for (int i = 1; i < kPoints - 1; ++i) {
    const double rhs = 6.0 * (y[i + 1] - 2.0 * y[i] + y[i - 1]);
    const double denom = 4.0 - (i > 1 ? c[i - 1] : 0.0);
    c[i] = 1.0 / denom;
    d[i] = (rhs - (i > 1 ? d[i - 1] : 0.0)) / denom;
  }
  for (int i = kPoints - 2; i >= 1; --i) m[i] = d[i] - c[i] * m[i + 1];
  return m;
}

template <std::size_t N>
std::array<float, N> GainsOverSegments(const Mp3EqualizerRecord& record, const std::array<int, 10>& bounds) {
  std::array<float, N> gains{};
  const int last = bounds[9];
  for (int s = 0; s < 9; ++s) {
    const int from = bounds[s], to = bounds[s + 1];
    for (int i = from; i < to; ++i) {
      gains[i] = static_cast<float>(EqualizerGainAt(record, s + static_cast<double>(i - from) / (to - from)));
    }
  }
  for (std::size_t i = static_cast<std::size_t>(last); i < N; ++i) gains[i] = gains[last - 1];
  return gains;
}
}  // namespace

Mp3EqualizerRecord ClampEqualizer(const Mp3EqualizerRecord& record) {
  Mp3EqualizerRecord out;
  out.preamp = std::clamp(record.preamp, -20, 20);
  for (int i = 0; i < kPoints; ++i) out.bands[i] = std::clamp(record.bands[i], -20, 20);
  return out;
}

double EqualizerGainAt(const Mp3EqualizerRecord& record, double x) {
  std::array<double, kPoints> y{};
  for (int i = 0; i < kPoints; ++i) y[i] = record.bands[i] + record.preamp;
  const auto m = SplineSecondDerivatives(y);
  x = std::clamp(x, 0.0, 9.0);
  const int i = std::min(8, static_cast<int>(std::floor(x)));
  const double t = x - i;
  const double value = (1 - t) * y[i] + t * y[i + 1] + ((1 - t) * (1 - t) * (1 - t) - (1 - t)) * m[i] / 6.0 +
                       (t * t * t - t) * m[i + 1] / 6.0;
  // A flat curve of 0 gives gain 1, and each 10 dB doubles it, so -20 gives 0.25.
  return std::exp2(value * 0.1);
}

std::array<float, 576> EqualizerLineGains(const Mp3EqualizerRecord& record) {
  return GainsOverSegments<576>(record, {0, 4, 8, 16, 26, 78, 157, 313, 366, 418});
}

std::array<float, 32> EqualizerSubbandGains(const Mp3EqualizerRecord& record) {
  // Segment 0 is empty, so sub-band k gets x = k + 1 for k = 0..7, and sub-bands 8..31 repeat the
  // x = 8 gain.
  return GainsOverSegments<32>(record, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
}

}  // namespace vplayer
