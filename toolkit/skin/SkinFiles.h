// Finding the files a skin.ini names inside its own folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace skin {

// The existing file `name` (relative, '\' or '/' separated) inside `folder`, each part
// matched without regard to case. nullopt when it does not exist, is absolute, climbs out
// with "..", or resolves (through links) outside the folder.
std::optional<std::filesystem::path> ResolveSkinFile(const std::filesystem::path& folder, std::string_view name);

}  // namespace skin
