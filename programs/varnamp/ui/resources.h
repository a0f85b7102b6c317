// VarnAmp's resource tables: the main dialog's (template, accelerator table 157, strings), menu
// 135 and the string table of the panels, dialogs and option pages.
#pragma once

#include <string>

namespace varnamp {

// Registers the main dialog's tables and menu 135 (once per process) and, when the program's
// embedded art has not, the pictures (tests).
void RegisterAudioPlayerResources();
std::string AudioPlayerText(int id);

// Registers menu 135 with the framework (again: replaces it).
void RegisterAudioMenus();

// The text of a string id of the string table (empty for an unknown id).
std::string AudioText(int id);
// Registers the string table with the framework (string lookups by number).
void RegisterAudioStrings();

}  // namespace varnamp
