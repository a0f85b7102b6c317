/*
 * Wraps the platform speaker switch to set and read the mute state. Also resolves a shortcut path
 * to its target: a symbolic link goes through std::filesystem::canonical, and a desktop entry
 * marked Type=Link goes through its URL= line.
 */
#include "toolkit/ui/system_helpers.h"

#include <filesystem>
#include <fstream>

#include <QUrl>

#include "platform/audio/speaker_switch.h"
#include "platform/ui/desktop_services.h"

void SetSpeakerMute(bool on) { platform::audio::SetSpeakerSwitchMuted(on); }

bool IsSpeakerMuted() {
  bool muted = false;
  // True only when the read succeeds and reports muted, so a failed read, as when there is no
  // mixer, gives false.
  return platform::audio::ReadSpeakerSwitchMuted(&muted) && muted;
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
    // A prefix test on the whole line. The last URL= line wins, and a line counts whatever group
    // it sits in.
    if (line.rfind("URL=", 0) == 0) url = line.substr(4);
  }
  if (!isLink || url.empty()) return {};
  const QUrl parsed(QString::fromStdString(url));
  if (parsed.isLocalFile()) return parsed.toLocalFile().toStdString();
  // Neither a file URL nor an absolute path, for example an http link, gives an empty result.
  return url.front() == '/' ? url : std::string();
}

