// Finding the files a skin.ini names inside its own folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skin {

// The existing file `name` (relative, '\' or '/' separated) inside `folder`, each part
// matched without regard to case. nullopt when it does not exist, is absolute, climbs out
// with "..", or resolves (through links) outside the folder.
std::optional<std::filesystem::path> ResolveSkinFile(const std::filesystem::path& folder, std::string_view name);

// A skin name is one folder name below the skins folder; anything else reads as "default".
std::string SafeSkinName(std::string_view name);

// Folders under `skinsFolder` that a random choice may take: no '.' in the name, a skin.ini
// inside; sorted by name.
std::vector<std::string> ListSkinCandidates(const std::filesystem::path& skinsFolder);

}  // namespace skin
