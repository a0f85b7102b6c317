#include "toolkit/ui/system_helpers.h"

#include <alsa/asoundlib.h>

#include <filesystem>
#include <fstream>

#include <QUrl>

#include "platform/ui/desktop_services.h"

namespace {
// The playback switch of the "Master" element (else the first element that has one).
// Calls `use` with it; false when there is no mixer or no such switch.
template <typename Use>
bool WithSpeakerSwitch(Use use) {
  snd_mixer_t* mixer = nullptr;
  if (snd_mixer_open(&mixer, 0) < 0) return false;
  bool found = false;
  if (snd_mixer_attach(mixer, "default") >= 0 && snd_mixer_selem_register(mixer, nullptr, nullptr) >= 0 &&
      snd_mixer_load(mixer) >= 0) {
    snd_mixer_elem_t* chosen = nullptr;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e)) {
      if (!snd_mixer_selem_has_playback_switch(e)) continue;
      if (std::string(snd_mixer_selem_get_name(e)) == "Master") { chosen = e; break; }
      if (!chosen) chosen = e;
    }
    if (chosen) found = use(chosen);
  }
  snd_mixer_close(mixer);
  return found;
}
}  // namespace

void SetSpeakerMute(bool on) {
  WithSpeakerSwitch([on](snd_mixer_elem_t* e) { return snd_mixer_selem_set_playback_switch_all(e, on ? 0 : 1) >= 0; });
}

bool IsSpeakerMuted() {
  bool muted = false;
  const bool read = WithSpeakerSwitch([&](snd_mixer_elem_t* e) {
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
    muted = value == 0;
    return true;
  });
  return read && muted;
}

std::string ResolveShortcut(const std::string& shortcutPath) {
  if (shortcutPath.empty()) return {};
  std::error_code error;
  const std::filesystem::path path(shortcutPath);
  if (std::filesystem::is_symlink(path, error)) {
    const auto target = std::filesystem::canonical(path, error);
    return error ? std::string() : target.string();
  }
  if (path.extension() != ".desktop") return {};
  std::ifstream in(path);
  std::string line;
  bool isLink = false;
  std::string url;
  while (std::getline(in, line)) {
    if (line == "Type=Link") isLink = true;
    if (line.rfind("URL=", 0) == 0) url = line.substr(4);
  }
  if (!isLink || url.empty()) return {};
  const QUrl parsed(QString::fromStdString(url));
  if (parsed.isLocalFile()) return parsed.toLocalFile().toStdString();
  return url.front() == '/' ? url : std::string();
}

RECT GetWorkAreaRect() { return platform::ui::Desktop().workArea(); }
