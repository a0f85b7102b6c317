#include "programs/varnamp/ui/ListBoxPlaylist.h"

#include "toolkit/core/IniFile.h"

namespace varnamp {

std::optional<AudioPlaylistItem> CListBoxPlaylist::CurrentItem() const {
  const int index = list_.GetCurrentIndex();
  const std::optional<std::string> url = list_.GetPath(index);
  if (!url) return std::nullopt;
  return AudioPlaylistItem{*url, list_.GetTitle(index).value_or(""), list_.GetSeconds(index)};
}

void CListBoxPlaylist::LoadDefaultList() {
  list_.LoadDefaultList(CIniFile(iniPath_).GetInt("MAIN_SETUP", "lastplayindex", 0));
}

void CListBoxPlaylist::SaveDefaultList() {
  if (list_.SaveDefaultList()) CIniFile(iniPath_).WriteInt("MAIN_SETUP", "lastplayindex", list_.GetCurrentIndex());
}

}  // namespace varnamp
