// Stereo sound for the host to hand to a plug-in, read by sample position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vishost {
class IAudioSource {
 public:
  virtual ~IAudioSource() = default;
  virtual int SampleRate() const = 0;
  // Fills count samples of both channels (-1..1) from the given position; past the end
  // (or before the start) the samples are 0.
  virtual void Read(std::int64_t position, int count, float* left, float* right) = 0;
};

enum class SignalKind { Silence, Sine, Sweep, Beats, Music };

// Parses "silence", "sine", "sweep", "beats" or "music"; false for anything else.
bool ParseSignalKind(const std::string& text, SignalKind& kind);

// Generated signals at 44100 Hz: a 440 Hz sine at half scale, a logarithmic sweep from
// 20 Hz to 20 kHz every 10 s, a kick-and-click beat at 120 per minute, and a music-like
// mix (kick, snare, hi-hat, bass line and chords).
std::unique_ptr<IAudioSource> MakeSignal(SignalKind kind);

// A sound file read through libsndfile; null with the reason in error on failure.
std::unique_ptr<IAudioSource> OpenSoundFile(const std::string& path, std::string& error);
}  // namespace vishost
