/*
 * Flattens the open dialog's choice: plain paths keep their order, and each playlist file is
 * replaced in place by its entries.
 */
#include "programs/varnplayer/core/opened_files.h"

#include "programs/varnplayer/core/playlist.h"

namespace varnplayer {

std::vector<std::string> ExpandOpenedFiles(const std::vector<std::string>& chosen) {
  std::vector<std::string> files;
  for (const std::string& path : chosen) {
    if (!IsPlaylistFile(path)) {
      files.push_back(path);
      continue;
    }
    for (std::string& item : ReadPlaylist(path)) files.push_back(std::move(item));
  }
  return files;
}

}  // namespace varnplayer
