// The speakers' mute switch of the default ALSA mixer: the playback switch of its "Master"
// element, else of the first element that has one.
#pragma once

namespace platform::audio {

// False when there is no mixer or no such switch (nothing changes then).
bool SetSpeakerSwitchMuted(bool muted);
// False when there is no mixer or no such switch; else the switch's state in `muted`.
bool ReadSpeakerSwitchMuted(bool* muted);

}  // namespace platform::audio
