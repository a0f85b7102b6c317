/*
 * Connects the playlist window's items to the main program: it reports the current item as path,
 * title and seconds, and loads and saves default.m3u together with the ini file's MAIN_SETUP
 * lastplayindex.
 */
#include "programs/varnamp/ui/ListBoxPlaylist.h"

#include "toolkit/core/IniFile.h"

namespace varnamp {

std::optional<AudioPlaylistItem> CListBoxPlaylist::CurrentItem() const {
  const int index = list_.Items().GetCurrentIndex();
  const std::optional<std::string> url = list_.Items().GetPath(index);
  if (!url) return std::nullopt;
  return AudioPlaylistItem{*url, list_.Items().GetTitle(index).value_or(""), list_.Items().GetSeconds(index)};
}

void CListBoxPlaylist::LoadDefaultList() {
  list_.Items().LoadDefaultList(CIniFile(iniPath_).GetInt("MAIN_SETUP", "lastplayindex", 0));
}

void CListBoxPlaylist::SaveDefaultList() {
  // The index is written only when the list itself was saved.
  if (list_.Items().SaveDefaultList()) CIniFile(iniPath_).WriteInt("MAIN_SETUP", "lastplayindex", list_.Items().GetCurrentIndex());
}

}  // namespace varnamp
