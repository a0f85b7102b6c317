/*
 * Gives the main window the current item as one record, and loads or saves the default list
 * together with the current index that audio.ini remembers.
 */
#include "programs/varnamp/ui/list_box_playlist.h"

#include "programs/varnamp/core/audio_settings.h"

namespace varnamp {

std::optional<AudioPlaylistItem> CListBoxPlaylist::CurrentItem() const {
  const int index = list_.Items().GetCurrentIndex();
  const std::optional<std::string> url = list_.Items().GetPath(index);
  if (!url) return std::nullopt;
  return AudioPlaylistItem{*url, list_.Items().GetTitle(index).value_or(""), list_.Items().GetSeconds(index)};
}

void CListBoxPlaylist::LoadDefaultList() {
  CAudioSettings file(iniPath_, {});
  file.LoadPlaylistSettings();
  list_.Items().LoadDefaultList(file.lastPlayIndex);
}

void CListBoxPlaylist::SaveDefaultList() {
  // The remembered index is written only when the list itself was saved.
  if (!list_.Items().SaveDefaultList()) return;
  CAudioSettings file(iniPath_, {});
  file.lastPlayIndex = list_.Items().GetCurrentIndex();
  file.SavePlaylistSettings();
}

}  // namespace varnamp
