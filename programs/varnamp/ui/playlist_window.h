// The playlist panel (dialog 132): the playlist box inside the rectangle and colours of the
// skin's filelist.ini, the menus of its buttons, and the list's keys while the panel is active.
#pragma once

#include <string>

#include "programs/varnamp/core/file_list_info.h"
#include "programs/varnamp/ui/list_box_ex.h"
#include "programs/varnamp/ui/skin_panel.h"

namespace varnamp {

class CPlaylistWindow : public CSkinPanel {
 public:
  static constexpr int kDialogId = 132;

  explicit CPlaylistWindow(CWnd* owner);
  ~CPlaylistWindow() override;

  CListBoxEx& List() { return list_; }

  // Reads FILELIST_INFO from the loaded panel file.
  void ReadListInfo() { info_ = ReadFileListInfo(LoadedFile()); }
  void ApplyPanelSkin() override;

  // The folder dialog; with replace the list is cleared first. 1 on OK, else 0.
  int AddFolderDialog(bool replace);
  bool LoadDefaultList(int lastPlayIndex) { return list_.Items().LoadDefaultList(lastPlayIndex); }
  bool SaveDefaultList() { return list_.Items().SaveDefaultList(); }

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DestroyWindow() override;

 protected:
  BOOL OnInitDialog() override;
  void OnSkinFunction(const std::string& name) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnClose() override;
  void OnMouseWheel(UINT flags, short delta, POINT screen) override;

 private:
  // A button menu with the list's worker paused while it is open.
  void ShowListMenu(const std::string& functionName, int subMenu);

  CListBoxEx list_;
  FileListInfo info_;
  std::string lastFolder_;
};

}  // namespace varnamp
