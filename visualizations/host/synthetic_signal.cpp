/*
 * Generates test signals at 44100 Hz in which every sample is computed from its index alone, so a
 * window can be read at any position, and read again, with the same result. Indices below zero are
 * silent. The kinds are a 440 Hz sine, a repeating sweep, a drum pattern and a short mixed piece,
 * chosen by name through ParseSignalKind.
 */
#include <cmath>
#include <numbers>

#include "platform/base/crt_rand.h"
#include "visualizations/host/audio_source.h"

namespace vishost {
namespace {
constexpr int kRate = 44100;

// Noise that depends only on the sample position, so any window can be read again.
double NoiseAt(std::int64_t position) {
  platform::CrtRand rand(static_cast<std::uint32_t>(position * 2654435761u));
  rand.Next();
  // This maps the generator's 0..32767 onto -1..+1: 0 gives -1.0 and 32767 gives +1.0.
  return rand.Next() / 16383.5 - 1.0;
}

class CSyntheticSignal final : public IAudioSource {
 public:
  explicit CSyntheticSignal(SignalKind kind) : kind_(kind) {}
  int SampleRate() const override { return kRate; }

  void Read(std::int64_t position, int count, float* left, float* right) override {
    for (int i = 0; i < count; ++i) {
      const std::int64_t n = position + i;
      double l = 0, r = 0;
      if (n >= 0) Sample(n, l, r);
      left[i] = static_cast<float>(l);
      right[i] = static_cast<float>(r);
    }
  }

 private:
  void Sample(std::int64_t n, double& l, double& r) const {
    const double t = static_cast<double>(n) / kRate;
    switch (kind_) {
      case SignalKind::Silence:
        return;
      case SignalKind::Sine:
        l = r = 0.5 * std::sin(2 * std::numbers::pi * 440.0 * t);
        return;
      case SignalKind::Sweep: {
        // Phase of a logarithmic sweep: f(t) = f0 * k^(t/T).
        const double period = 10.0, f0 = 20.0, ratio = 1000.0;
        // The sweep restarts every 10 seconds.
        const double u = std::fmod(t, period);
        // The phase is the integral of f0 * ratio^(u/T), so the tone glides from 20 Hz at u = 0 to
        // 20 * 1000 = 20000 Hz at u = 10 s, with the phase starting at 0 each period.
        const double phase = 2 * std::numbers::pi * f0 * period / std::log(ratio) * (std::pow(ratio, u / period) - 1.0);
        l = r = 0.7 * std::sin(phase);
        return;
      }
      case SignalKind::Beats:
        // Kicks fall every 0.5 s, and the click is offset by 0.25 s so it lands halfway between
        // them.
        l = r = Kick(t) + 0.3 * Click(n, t);
        return;
      case SignalKind::Music:
        Music(n, t, l, r);
        return;
    }
  }

  static double Kick(double t) {
    const double beat = std::fmod(t, 0.5);
    const double pitch = 50.0 + 90.0 * std::exp(-beat * 30.0);
    return 0.8 * std::exp(-beat * 9.0) * std::sin(2 * std::numbers::pi * pitch * beat);
  }
  static double Click(std::int64_t n, double t) {
    const double beat = std::fmod(t + 0.25, 0.5);
    return std::exp(-beat * 60.0) * NoiseAt(n);
  }

  static void Music(std::int64_t n, double t, double& l, double& r) {
    static constexpr double kRoots[4] = {110.0, 87.31, 130.81, 98.0};  // A, F, C, G
    // Each root lasts 2 s and the four repeat every 8 s: t = 5 gives fmod(2.5, 4) = 2.5, which is
    // bar 2, root 130.81.
    const int bar = static_cast<int>(std::fmod(t / 2.0, 4.0));
    const double root = kRoots[bar];
    const double eighth = std::fmod(t, 0.25);
    // Snare hits are offset by half a second and sound only during the first 0.3 s of each second.
    const double snareBeat = std::fmod(t + 0.5, 1.0);
    const double kick = Kick(t);
    const double snare = snareBeat < 0.3 ? 0.35 * std::exp(-snareBeat * 25.0) * NoiseAt(n) : 0.0;
    const double hat = 0.12 * std::exp(-eighth * 80.0) * NoiseAt(n + 7919);
    const double bass = 0.3 * std::exp(-eighth * 4.0) * std::sin(2 * std::numbers::pi * root * t);
    double chord = 0;
    for (double ratio : {2.0, 2.0 * 1.2599, 2.0 * 1.4983}) chord += std::sin(2 * std::numbers::pi * root * ratio * t);
    chord *= 0.08 * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 0.25 * t));
    const double lead = 0.1 * std::sin(2 * std::numbers::pi * root * 4.0 * t + 2.0 * std::sin(2 * std::numbers::pi * 3.0 * t));
    // Mastered loud, as most music is: driven into a soft limiter.
    l = std::tanh(1.8 * (kick + snare + 0.7 * hat + bass + chord + 0.4 * lead));
    r = std::tanh(1.8 * (kick + snare + 1.3 * hat + bass + 0.8 * chord + lead));
  }

  SignalKind kind_;
};
}  // namespace

bool ParseSignalKind(const std::string& text, SignalKind& kind) {
  static const std::pair<const char*, SignalKind> kNames[] = {{"silence", SignalKind::Silence},
                                                              {"sine", SignalKind::Sine},
                                                              {"sweep", SignalKind::Sweep},
                                                              {"beats", SignalKind::Beats},
                                                              {"music", SignalKind::Music}};
  for (const auto& [name, value] : kNames)
    if (text == name) {
      kind = value;
      return true;
    }
  // Matching is exact and case-sensitive, and on no match kind is left unchanged.
  return false;
}

std::unique_ptr<IAudioSource> MakeSignal(SignalKind kind) { return std::make_unique<CSyntheticSignal>(kind); }
}  // namespace vishost
