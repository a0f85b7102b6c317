#include "programs/varnamp/ui/ListBoxPlaylist.h"

#include "programs/varnamp/ui/AudioFolderDialog.h"

namespace varnamp {

std::optional<AudioPlaylistItem> CListBoxPlaylist::CurrentItem() const {
  const int index = list_.GetCurrentIndex();
  const std::optional<std::string> url = list_.GetPath(index);
  if (!url) return std::nullopt;
  return AudioPlaylistItem{*url, list_.GetTitle(index).value_or(""), list_.GetSeconds(index)};
}

int CListBoxPlaylist::AddFolderDialog(bool replace) {
  const std::optional<FolderChoice> choice = ChooseFolderToAdd(owner_, lastFolder_ ? *lastFolder_ : std::string());
  if (!choice) return 0;
  if (replace) list_.ClearList();
  list_.AddFolder(choice->folder, choice->includeSubFolders, -1);
  return 1;
}

}  // namespace varnamp
