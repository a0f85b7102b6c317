// The file page of the play-source sheet: a folder tree on the left, the chosen files on
// the right, and loading and saving ".vpl" playlists.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/list_ctrl.h"
#include "platform/ui/property_page.h"
#include "programs/varnplayer/core/file_name_list.h"
#include "programs/varnplayer/ui/folder_tree_ctrl.h"
#include "toolkit/ui/small_controls.h"

// The chosen files: a list view whose paths outlive its window. In list style a path cut
// by the list's edge is shown whole in a title tip while the pointer is over it.
class CFileListCtrl : public CListCtrl {
 public:
  CFileNameList& Files() { return files_; }
  const CFileNameList& Files() const { return files_; }
  // Puts every path of its own list in the window (when it is attached to its dialog item).
  void ShowFiles();
  // Takes the items' texts back into its own list (before the window goes).
  void KeepFiles();
  // The item at a client point and its first-column cell clipped to the client width; -1
  // when the point is over no item.
  int HitTestCell(POINT point, RECT* cell) const;
  TitleTipEx& TitleTip() { return tip_; }

 protected:
  void PreSubclassWindow() override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnDestroy() override;

 private:
  CFileNameList files_;
  TitleTipEx tip_;
};

class CFileListDlg : public CPropertyPage {
 public:
  static constexpr int kTemplateId = 133;
  enum Control : int {
    kTree = 1007,
    kList = 1008,
    kAdd = 1009,
    kDelete = 1010,
    kClear = 1011,
    kLoad = 1012,
    kSave = 1013,
    kMediaFiles = 1014,
    kAllFiles = 1015,
    kSelectedPath = 1016,
  };
  // Posted to the sheet on a double click in the list.
  static constexpr UINT kPlayFromListCommand = 1324;

  // initFilePath: the folder the tree and the playlist dialogs start in; updated by them.
  explicit CFileListDlg(std::string& initFilePath);

  void SetFiles(const char* block);
  // The chosen files in list order, as a double-null block (owned by the page).
  const char* GetFiles();
  int GetSelectedIndex() const;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DestroyWindow() override;

  CFolderTreeCtrl& Tree() { return tree_; }
  CFileListCtrl& List() { return list_; }
  const std::string& SelectedPath() const { return selectedPath_; }
  void AddSelectedFile();
  void DeleteSelected();
  void ClearList();
  void LoadPlaylist();
  void SavePlaylist();
  void SetFileType(int choice);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateButtons();
  void AppendFile(const std::string& path);

  std::string& initFilePath_;
  std::string selectedPath_;
  int fileType_ = 0;
  int selectedIndex_ = -1;
  CFolderTreeCtrl tree_;
  CFileListCtrl list_;
};
