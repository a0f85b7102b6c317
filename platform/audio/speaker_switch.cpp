#include "platform/audio/speaker_switch.h"

#include <alsa/asoundlib.h>

#include <cstring>

#include "platform/audio/alsa_log.h"
#include "platform/base/log.h"

namespace platform::audio {
namespace {
// The "Master" playback switch, else the first element that has one; null when none has.
snd_mixer_elem_t* ChooseSwitch(snd_mixer_t* mixer) {
  snd_mixer_elem_t* chosen = nullptr;
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e)) {
    if (!snd_mixer_selem_has_playback_switch(e)) continue;
    if (std::strcmp(snd_mixer_selem_get_name(e), "Master") == 0) return e;
    if (!chosen) chosen = e;
  }
  return chosen;
}

bool ReadSwitch(snd_mixer_elem_t* e, bool* muted) {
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
}

// The default mixer with its elements loaded (ALSA makes its control non-blocking, so pending
// events can be taken without waiting); null when there is none.
snd_mixer_t* OpenDefaultMixer() {
  RouteAlsaMessages();
  snd_mixer_t* mixer = nullptr;
  if (const int error = snd_mixer_open(&mixer, 0); error < 0) {
    MORVANE_LOG(audio, Info, "no mixer: %s", snd_strerror(error));
    return nullptr;
  }
  if (snd_mixer_attach(mixer, "default") < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
      snd_mixer_load(mixer) < 0) {
    MORVANE_LOG(audio, Info, "the default mixer cannot be used");
    snd_mixer_close(mixer);
    return nullptr;
  }
  return mixer;
}

// Calls `use` with the chosen switch; false when there is no mixer or no such switch.
template <typename Use>
bool WithSpeakerSwitch(Use use) {
  snd_mixer_t* mixer = OpenDefaultMixer();
  if (!mixer) return false;
  snd_mixer_elem_t* chosen = ChooseSwitch(mixer);
  const bool found = chosen && use(chosen);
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
  return WithSpeakerSwitch([muted](snd_mixer_elem_t* e) { return ReadSwitch(e, muted); });
}

SpeakerSwitchReader::~SpeakerSwitchReader() { Close(); }

void SpeakerSwitchReader::Close() {
  if (mixer_) snd_mixer_close(mixer_);
  mixer_ = nullptr;
}

bool SpeakerSwitchReader::Read(bool* muted) {
  // Changes made since the last read (by us or any other program) arrive as events; an error
  // there means the device went away, and the mixer is opened anew.
  if (mixer_ && snd_mixer_handle_events(mixer_) < 0) Close();
  if (!mixer_) {
    const auto now = std::chrono::steady_clock::now();
    if (now < retryAt_) return false;
    mixer_ = OpenDefaultMixer();
    if (!mixer_) {
      retryAt_ = now + kRetryInterval;
      return false;
    }
  }
  snd_mixer_elem_t* chosen = ChooseSwitch(mixer_);
  return chosen && ReadSwitch(chosen, muted);
}

}  // namespace platform::audio
