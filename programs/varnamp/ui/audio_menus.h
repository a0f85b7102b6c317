// VarnAmp's menu 135: the playlist's item menu, the playlist panel's button menus, the main
// menu and the equalizer presets, as one MENU table by sub-menu position.
#pragma once

namespace varnamp {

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

// Registers menu 135 with the framework (again: replaces it).
void RegisterAudioMenus();

}  // namespace varnamp
