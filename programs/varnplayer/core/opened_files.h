// The files chosen in the open dialog, with .vpl lists replaced by the files they name.
#pragma once

#include <string>
#include <vector>

namespace varnplayer {

// Paths in order; a ".vpl" (any case) is replaced by the files it names (ReadPlaylist).
std::vector<std::string> ExpandOpenedFiles(const std::vector<std::string>& chosen);

}  // namespace varnplayer
