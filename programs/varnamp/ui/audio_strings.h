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
  // Option pages: titles, the association page's columns and type descriptions (133..149).
  kStringGeneralPage = 126,
  kStringOptionsCaption = 127,
  kStringAssociationPage = 128,
  kStringFileTypeColumn = 129,
  kStringTypeDescriptionColumn = 130,
  kStringAssistantPage = 131,
  kStringSkinPage = 132,
  kStringLinksPage = 142,
};

// The text of a string id (empty for an unknown id).
std::string AudioText(int id);
// Registers the table with the framework (string lookups by number).
void RegisterAudioStrings();

}  // namespace varnamp
