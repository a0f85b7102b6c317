// The video player's resource numbers: its icon, pictures, menus, accelerators, main dialog and
// strings, and the texts of the skinned main dialog.
#pragma once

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

// The texts of the skinned main dialog (skin errors, on-screen texts, file dialog filter).
enum PlayerDialogString {
  kStringAboutItem = 101,
  kStringDataError = 108,
  kStringSkinBroken = 112,
  kStringSkinFileBad = 113,
  kStringSkinFileCorrupt = 114,
  kStringTooManyFiles = 118,
  kStringOpenFilter = 124,
  kStringPlay = 129,
  kStringStop = 130,
  kStringPause = 131,
  kStringLoopAll = 153,
  kStringLoopItem = 154,
  kStringLoopOff = 155,
  kStringLeftChannel = 156,
  kStringRightChannel = 157,
  kStringStereo = 159,
  kStringVolumeUp = 162,
  kStringVolumeDown = 163,
  kStringVolumeMax = 195,
  kStringVolumeMin = 196,
};

}  // namespace varnplayer
