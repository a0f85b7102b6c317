// VarnAmp's string table (UTF-8).
#pragma once

#include <string>

namespace varnamp {

enum AudioString : int {
  kStringDataError = 108,
  kStringProgramBroken = 112,
  kStringSkinFileBrokenDetail = 113,  // skin name, skin file path
  kStringSkinFileBroken = 114,
  kStringAddUrlExample = 115,
  kStringAddFolderTitle = 124,
  kStringAddSubFolders = 125,
};

// The text of a string id (empty for an unknown id).
std::string AudioText(int id);
// Registers the table with the framework (string lookups by number).
void RegisterAudioStrings();

}  // namespace varnamp
