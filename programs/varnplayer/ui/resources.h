// The video player's resources: strings, menus, accelerators and the main dialog's template,
// the skinned main dialog's texts, and the registration of the pictures drawn by code.
#pragma once

#include <string>

#include "platform/ui/program_resources.h"

namespace varnplayer {

// Strings, menus, accelerators and the main dialog's template.
const platform::ui::ProgramResources& Resources();
// Registers the tables once per process, and the pictures when the program's embedded art
// has not (tests).
void RegisterVarnPlayerResources();
// The string table's text, empty when it has none.
std::string LoadText(int id);

// Registers the play-source sheet's pictures unless the program's embedded art has them.
void RegisterSourceSheetArt();

// The on-screen text id of a rate code 1..12 other than 5 (0 for none).
int RateOsdString(int rateCode);
void RegisterPlayerDialogStrings();

}  // namespace varnplayer
