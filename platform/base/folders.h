// The program folder (read-only) and the settings folder (writable), and path lookups.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
// Folder of the running program (from /proc/self/exe). $MORVANE_PROGRAM_DIR overrides it.
std::filesystem::path ProgramFolder();

// $MORVANE_CONFIG_DIR, else $XDG_CONFIG_HOME/morvanelumora, else ~/.config/morvanelumora.
// Created on demand.
std::filesystem::path SettingsFolder();

// A path text from a data file (skin.ini, playlists): '\' becomes '/'.
std::string NormalizeDataPath(std::string_view text);

// Finds `relative` (with '/' or '\' separators) below `folder`, each component matched
// without regard to case. A component of ".." or an absolute `relative` is refused.
std::optional<std::filesystem::path> FindCaseInsensitive(const std::filesystem::path& folder,
                                                         std::string_view relative);
}  // namespace platform
