#include "platform/audio/speaker_switch.h"

#include <alsa/asoundlib.h>

#include <string>

#include "platform/audio/alsa_log.h"
#include "platform/base/log.h"

namespace platform::audio {
namespace {
// Calls `use` with the chosen switch; false when there is no mixer or no such switch.
template <typename Use>
bool WithSpeakerSwitch(Use use) {
  RouteAlsaMessages();
  snd_mixer_t* mixer = nullptr;
  if (const int error = snd_mixer_open(&mixer, 0); error < 0) {
    MORVANE_LOG(audio, Info, "no mixer: %s", snd_strerror(error));
    return false;
  }
  bool found = false;
  if (snd_mixer_attach(mixer, "default") >= 0 && snd_mixer_selem_register(mixer, nullptr, nullptr) >= 0 &&
      snd_mixer_load(mixer) >= 0) {
    snd_mixer_elem_t* chosen = nullptr;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e)) {
      if (!snd_mixer_selem_has_playback_switch(e)) continue;
      if (std::string(snd_mixer_selem_get_name(e)) == "Master") {
        chosen = e;
        break;
      }
      if (!chosen) chosen = e;
    }
    if (chosen) found = use(chosen);
  }
  if (!found) MORVANE_LOG(audio, Info, "the default mixer has no usable playback switch");
  snd_mixer_close(mixer);
  return found;
}
}  // namespace

bool SetSpeakerSwitchMuted(bool muted) {
  return WithSpeakerSwitch(
      [muted](snd_mixer_elem_t* e) { return snd_mixer_selem_set_playback_switch_all(e, muted ? 0 : 1) >= 0; });
}

bool ReadSpeakerSwitchMuted(bool* muted) {
  return WithSpeakerSwitch([muted](snd_mixer_elem_t* e) {
    // The last channel's value (the only one when the switch is joined).
    auto channel = SND_MIXER_SCHN_MONO;
    if (!snd_mixer_selem_has_playback_switch_joined(e)) {
      for (int c = SND_MIXER_SCHN_LAST; c >= 0; --c) {
        const auto id = static_cast<snd_mixer_selem_channel_id_t>(c);
        if (snd_mixer_selem_has_playback_channel(e, id)) {
          channel = id;
          break;
        }
      }
    }
    int value = 1;
    if (snd_mixer_selem_get_playback_switch(e, channel, &value) < 0) return false;
    *muted = value == 0;
    return true;
  });
}

}  // namespace platform::audio
