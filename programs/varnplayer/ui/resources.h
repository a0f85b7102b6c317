// The video player's resources: strings, menus, the default picture and the icon, drawn and
// registered at start.
#pragma once

#include <string>

#include "platform/ui/program_resources.h"

namespace varnplayer {

enum ResourceId : int {
  kIconMain = 128,
  kBitmapDefaultPicture = 149,
  kBitmapNoPreview = 167,
  kBitmapAbout = 189,
  kMenuPopup = 146,
  kBitmapMenuBand = 157,
  kBitmapMenuExit = 148,
  kBitmapMenuStop = 153,
  kBitmapMenuPlay = 154,
  kBitmapMenuPause = 155,
  kBitmapMenuOpen = 193,
  kBitmapMenuFileList = 194,
  kBitmapMenuDisc = 195,
  kBitmapMenuOptions = 196,
  kBitmapMenuMultiPicture = 197,
  kBitmapMenuCapture = 198,
  kMenuVideoWindow = 200,
  kAccelerators = 152,
  kDialogMain = 102,
  kStringCaption = 104,
  kStringVideoCaption = 126,
  kStringAcceleratorFailed = 127,
  kStringOpenFailed = 122,
  kStringOpenFailedDetail = 123,
  kStringOsdFont = 145,
  kStringMuted = 160,
  kStringUnmuted = 161,
  kStringInternalError = 186,
  kStringPlayInsertedDisc = 194,
};

// The about box's picture size: its frame of 264 x 144 dialog units.
constexpr int kAboutPictureWidth = 396;
constexpr int kAboutPictureHeight = 216;

// Strings, menus, accelerators and the main dialog's template.
const platform::ui::ProgramResources& Resources();
// Registers the tables once per process, and the pictures when the program's embedded art
// has not (tests).
void RegisterVarnPlayerResources();
// The string table's text, empty when it has none.
std::string LoadText(int id);

}  // namespace varnplayer
