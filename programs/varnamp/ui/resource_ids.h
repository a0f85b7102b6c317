// VarnAmp's resource numbers: the main dialog's template, accelerators, pictures and strings;
// menu 135 and its sub-menus; the string table of the panels, dialogs and option pages.
#pragma once

namespace varnamp {

// The main dialog's own: its template, accelerator table 157, the main window's strings and
// pictures.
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

// Menu 135: the playlist's item menu, the playlist panel's button menus, the main menu and the
// equalizer presets, as one MENU table by sub-menu position.
inline constexpr int kMenuAudio = 135;
enum AudioSubMenu : int {
  kSubMenuFileList = 0,   // "_FILELISTWND_": the list's item menu
  kSubMenuListAdd = 1,    // "_LISTADD_"
  kSubMenuListRemove = 2, // "_LISTREM_"
  kSubMenuListSelect = 3, // "_LISTSEL_"
  kSubMenuListOptions = 4,// "_LISTOPTS_"
  kSubMenuMain = 5,       // "_MAINMENU_"
  kSubMenuPresets = 6,    // "_EQPRESETS_"
};

// The string table of the panels, dialogs and option pages.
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

}  // namespace varnamp
