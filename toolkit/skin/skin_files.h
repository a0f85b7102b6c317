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

// A skin the option pages offer: its folder and the title its skin.ini gives.
struct SkinChoice {
  std::string folder;  // the skin's folder name
  std::string title;   // SkinTitle of FUNCTION_INFO (up to 256 bytes), or the folder name
};
// The candidates of ListSkinCandidates with their titles, in the same order.
std::vector<SkinChoice> ListSkins(const std::filesystem::path& skinsFolder);
// The entry to select: the current skin (any case), else the stored index when below the
// count, else 0; -1 for an empty list.
int ChooseSkinIndex(const std::vector<SkinChoice>& skins, const std::string& current, int storedIndex);

}  // namespace skin
