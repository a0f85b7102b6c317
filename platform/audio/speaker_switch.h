// The speakers' mute switch of the default ALSA mixer: the playback switch of its "Master"
// element, else of the first element that has one.
#pragma once

#include <chrono>

struct _snd_mixer;

namespace platform::audio {

// False when there is no mixer or no such switch (nothing changes then).
bool SetSpeakerSwitchMuted(bool muted);
// False when there is no mixer or no such switch; else the switch's state in `muted`.
bool ReadSpeakerSwitchMuted(bool* muted);

// Reads the switch as ReadSpeakerSwitchMuted does, for a window that shows it every tick: the
// mixer stays open between reads (opening it reads ALSA's configuration and loads its
// plug-ins, or connects to the sound server, each time) and is kept up to date by its events.
// Without a mixer it tries again after kRetryInterval, not at every read.
class SpeakerSwitchReader {
 public:
  static constexpr std::chrono::seconds kRetryInterval{5};
  SpeakerSwitchReader() = default;
  SpeakerSwitchReader(const SpeakerSwitchReader&) = delete;
  SpeakerSwitchReader& operator=(const SpeakerSwitchReader&) = delete;
  ~SpeakerSwitchReader();
  // False when there is no mixer or no such switch; else the switch's state in `muted`.
  bool Read(bool* muted);

 private:
  void Close();
  _snd_mixer* mixer_ = nullptr;
  std::chrono::steady_clock::time_point retryAt_{};
};

}  // namespace platform::audio
