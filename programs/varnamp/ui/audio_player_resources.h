// The audio player's own resources: the main dialog's template, accelerator table 157, the
// main window's strings and pictures; menu 135 is AudioMenus'.
#pragma once

#include <QImage>

#include <string>
#include <utility>
#include <vector>

namespace varnamp {

enum AudioPlayerResource : int {
  kDialogAudioPlayer = 102,
  kIconAudioPlayer = 128,
  kIconTray = 162,
  kIconFileTypes = 141,
  kAcceleratorsAudioPlayer = 157,
  kBitmapItemPlay = 150,  // the playlist item menu's "播放选中文件"
  kBitmapNoPreview = 151,
  kBitmapAbout = 189,  // the about box's picture
  kBitmapMenuCd = 177,
  kBitmapMenuFiles = 178,
  kBitmapMenuPause = 179,
  kBitmapMenuPlay = 180,
  kBitmapMenuStop = 181,
  kBitmapMenuOptions = 182,
  kBitmapMenuExit = 183,
  kBitmapMenuFolder = 184,
  kStringAboutItem = 101,
  kStringAudioCaption = 104,
  kStringOleFailed = 117,
  kStringAcceleratorsFailed = 118,
  kStringBadMediaPath = 121,
  kStringPlayFailed = 190,
};

// Registers the tables (once per process) and, when the program's embedded art has not,
// the pictures (tests).
void RegisterAudioPlayerResources();
// The pictures with their numbers, drawn by code (the build draws them once for the program).
std::vector<std::pair<int, QImage>> DrawAudioPlayerPictures();
// The program's icon (128 at 32 pixels, the tray's 162 at 16).
QImage DrawAudioPlayerIcon(int size);
// The file-types page's icon (141): a page with the program's note.
QImage DrawFileTypesIcon(int size);
// The about box's picture across its top.
QImage DrawAudioAboutPicture(int width, int height);
std::string AudioPlayerText(int id);

}  // namespace varnamp
