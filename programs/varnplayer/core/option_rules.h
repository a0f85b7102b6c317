// The rules of the option pages that need no window: the capture path a typed text
// becomes, the extension list of the association page, and the skins a folder offers.
#pragma once

#include <string>
#include <vector>

#include "toolkit/skin/skin_files.h"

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

using skin::ChooseSkinIndex;
using skin::ListSkins;
using skin::SkinChoice;

}  // namespace varnplayer
