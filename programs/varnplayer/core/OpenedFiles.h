// The files chosen in the open dialog, with .vpl lists replaced by the files they name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnplayer {

// Every line of the list (cut at 259 bytes, trailing white space removed) that names an
// existing file; an unreadable list gives nothing.
std::vector<std::string> ReadVideoFileList(const std::filesystem::path& list);
// Paths in order; a ".vpl" (any case) is replaced by its files.
std::vector<std::string> ExpandOpenedFiles(const std::vector<std::string>& chosen);

}  // namespace varnplayer
