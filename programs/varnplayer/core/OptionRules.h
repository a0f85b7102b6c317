// The rules of the option pages that need no window: the capture path a typed text
// becomes, the extension list of the association page, and the skins a folder offers.
#pragma once

#include <string>
#include <vector>

namespace varnplayer {

// A typed capture path: the name part with ".bmp" (VPV_.bmp when it has none) in the
// typed folder when that is an absolute POSIX folder, else in `fallbackFolder`.
std::string NormalizeCapturePath(const std::string& typed, const std::string& fallbackFolder);

// ExtList split at ":", with "ra" and "rm" appended unless some entry holds them.
std::vector<std::string> AssociationExtensions(std::string extList);

struct ExtensionInfo {
  std::string dotted;       // ".avi"
  std::string progId;       // "varnplay.avi"
  std::string description;  // the table's text
  int iconIndex = 7;
};
ExtensionInfo DescribeExtension(const std::string& entry);

struct SkinChoice {
  std::string folder;  // the skin's folder name
  std::string title;   // SkinTitle, or the folder name
};
// Every folder of `skinsFolder` without a dot in its name that holds a skin.ini, by name.
std::vector<SkinChoice> ListSkins(const std::string& skinsFolder);
// The entry to select: the current skin (any case), else the stored index when below the
// count, else 0; -1 for an empty list.
int ChooseSkinIndex(const std::vector<SkinChoice>& skins, const std::string& current, int storedIndex);

}  // namespace varnplayer
