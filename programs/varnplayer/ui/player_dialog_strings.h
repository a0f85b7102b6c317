// The texts of the skinned main dialog (skin errors, on-screen texts, file dialog filter).
#pragma once

namespace varnplayer {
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
// The on-screen text id of a rate code 1..12 other than 5 (0 for none).
int RateOsdString(int rateCode);
void RegisterPlayerDialogStrings();
}  // namespace varnplayer
