/*
 * Turns one window of interleaved 8- or 16-bit PCM into a row of bar heights. AnalyseWindow checks
 * the window and splits it into per-channel sample vectors. ScaledSpectrum turns each vector into
 * FFT magnitudes scaled against that channel's own mean and peak. SpectrumToBars averages
 * low-frequency bins into bars, and Limit floors each bar and clamps it to 0..maxHeight. For
 * stereo, kind decides whether the two channels' rows are interleaved or averaged.
 */
#include "engine/audio/spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/fft.h"

namespace engine::audio {
namespace {

// `index` counts samples across all channels, so a 16-bit sample starts at byte index*2 and is
// read low byte first.
double Sample(const std::uint8_t* window, int bitsPerSample, std::size_t index) {
  if (bitsPerSample == 8) return static_cast<double>(window[index]) - 128.0;  // unsigned PCM
  const std::uint8_t* p = window + index * 2;
  return static_cast<double>(static_cast<std::int16_t>(p[0] | (p[1] << 8)));
}

// Scaled magnitudes of the N-point spectrum of `samples`.
std::vector<double> ScaledSpectrum(std::vector<double> samples, int maxHeight) {
  const std::size_t n = samples.size();
  std::vector<double> im(n, 0.0);
  ForwardFft(samples, im);
  std::vector<double> v(n);
  double vmax = 0.0, sum = 0.0;
  static const double kLn256 = std::log(256.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double m = std::sqrt(samples[i] * samples[i] + im[i] * im[i]);
    // Multiplies each magnitude by log base 256 of 255m+1, which lifts strong bins more than weak
    // ones.
    v[i] = m * std::log(255.0 * std::fabs(m) + 1.0) / kLn256;
    vmax = std::max(vmax, v[i]);
    sum += v[i];
  }
  // The row is relative to its own level: with a mean of 0 the peak bin scales to
  // maxHeight/0.3125, e.g. 57.6 for 18, which Limit later clamps.
  const double denominator = (sum / static_cast<double>(n) * 2.2 + vmax) * 0.3125;
  const double scale = denominator > 0.0 ? maxHeight / denominator : 0.0;  // silence: all 0
  for (double& x : v) x *= scale;
  return v;
}

std::uint8_t Limit(double value, int maxHeight) {
  const double whole = std::floor(value);
  return static_cast<std::uint8_t>(std::clamp(whole, 0.0, static_cast<double>(maxHeight)));
}

// One channel's bars from its scaled spectrum.
void SpectrumToBars(const std::vector<double>& v, std::uint8_t* bars, int barTotal, int maxHeight) {
  const std::size_t n = v.size();
  // With at least as many bars as bins, bar j shows bin j, and any bars past the last bin repeat
  // that bin.
  if (static_cast<std::size_t>(barTotal) >= n) {
    for (int j = 0; j < barTotal; ++j) bars[j] = Limit(v[std::min<std::size_t>(j, n - 1)], maxHeight);
    return;
  }
  // Only the lowest seventh of the spectrum is shown.
  const double u = static_cast<double>(n) / 7.0 / barTotal;
  // Each bar averages the floored bins within h of its centre floor(u*j); e.g. n=1024 and 19 bars
  // give u≈7.70 and h=3, so bar 10 averages bins 73..79, and bar 0 only bins 0..3 because the
  // range is clipped at 0.
  const auto h = static_cast<std::ptrdiff_t>(std::floor(u * 0.5));
  for (int j = 0; j < barTotal; ++j) {
    const auto k = static_cast<std::ptrdiff_t>(std::floor(u * j));
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, k - h);
    const std::ptrdiff_t to = std::min<std::ptrdiff_t>(k + h, static_cast<std::ptrdiff_t>(n) - 1);
    double total = 0.0;
    for (std::ptrdiff_t i = from; i <= to; ++i) total += std::floor(v[i]);
    bars[j] = Limit(total / static_cast<double>(to - from + 1), maxHeight);
  }
}

std::vector<double> ChannelSamples(const std::uint8_t* window, int bitsPerSample, std::size_t count, int channels,
                                   int channel) {
  std::vector<double> s(count);
  for (std::size_t i = 0; i < count; ++i) s[i] = Sample(window, bitsPerSample, i * channels + channel);
  return s;
}

}  // namespace

int AnalyseWindow(int channels, int bitsPerSample, const std::uint8_t* window, std::size_t windowBytes, int kind,
                  std::uint8_t* bars, int barTotal, int maxHeight) {
  if (window == nullptr || bars == nullptr || (bitsPerSample != 8 && bitsPerSample != 16)) return -1;
  const std::size_t n = windowBytes * 8 / bitsPerSample;
  if (n < 128 || (n & (n - 1)) != 0) return -1;
  // With no bars requested the window is still checked, but nothing is written.
  if (barTotal <= 0) return 1;
  // Stereo may fill fewer than barTotal bars (an odd count with kind 2, or more bars than samples
  // per channel), and those extra bars must read 0.
  std::memset(bars, 0, static_cast<std::size_t>(barTotal));

  // Any channel count other than 2 is analysed as one channel of all n samples.
  if (channels != 2) {
    SpectrumToBars(ScaledSpectrum(ChannelSamples(window, bitsPerSample, n, 1, 0), maxHeight), bars, barTotal,
                   maxHeight);
    return 1;
  }
  const std::size_t perChannel = n / 2;
  const int total = std::min<int>(barTotal, static_cast<int>(perChannel));
  const auto left = ScaledSpectrum(ChannelSamples(window, bitsPerSample, perChannel, 2, 0), maxHeight);
  const auto right = ScaledSpectrum(ChannelSamples(window, bitsPerSample, perChannel, 2, 1), maxHeight);
  if (kind == 2) {
    const int each = total / 2;
    std::vector<std::uint8_t> l(each), r(each);
    if (each > 0) {
      SpectrumToBars(left, l.data(), each, maxHeight);
      SpectrumToBars(right, r.data(), each, maxHeight);
    }
    for (int j = 0; j < each; ++j) {
      bars[2 * j] = l[j];
      bars[2 * j + 1] = r[j];
    }
    return 1;
  }
  std::vector<std::uint8_t> l(total), r(total);
  SpectrumToBars(left, l.data(), total, maxHeight);
  SpectrumToBars(right, r.data(), total, maxHeight);
  // Integer average: a bar lit on one channel only shows half its height, rounded down.
  for (int j = 0; j < total; ++j) bars[j] = static_cast<std::uint8_t>((l[j] + r[j]) / 2);
  return 1;
}

}  // namespace engine::audio
