#include "programs/varnamp/ui/ListBoxPlaylist.h"

namespace varnamp {

std::optional<AudioPlaylistItem> CListBoxPlaylist::CurrentItem() const {
  const int index = list_.GetCurrentIndex();
  const std::optional<std::string> url = list_.GetPath(index);
  if (!url) return std::nullopt;
  return AudioPlaylistItem{*url, list_.GetTitle(index).value_or(""), list_.GetSeconds(index)};
}

}  // namespace varnamp
