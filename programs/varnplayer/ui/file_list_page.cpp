/*
 * Builds the file-list page of a property sheet: a tree on the left for browsing media files or
 * all files, the list of chosen files on the right, and buttons to add, delete, clear, load and
 * save a playlist. The files live in a store held by the list control. ShowFiles copies the store
 * into the list when the page opens. KeepFiles copies the list back in GetFiles and DestroyWindow,
 * so edits outlive the page's window.
 */
#include "programs/varnplayer/ui/file_list_page.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/disc/folder_lister.h"
#include "platform/ui/file_dialog.h"
#include "programs/varnplayer/core/playlist.h"

namespace {
DialogTemplate FileListTemplate() {
  using C = CFileListDlg;
  // Positions and sizes are in dialog units. The hidden text control receives the path selected in
  // the tree.
  DialogTemplate t{C::kTemplateId, "文件播放列表|file", 330, 190, {}};
  t.controls = {
      {ControlKind::TreeView, C::kTree, "", 4, 4, 150, 162},
      {ControlKind::RadioButton, C::kMediaFiles, "媒体文件", 6, 172, 60, 12},
      {ControlKind::RadioButton, C::kAllFiles, "所有文件", 72, 172, 60, 12},
      {ControlKind::PushButton, C::kAdd, "添加", 158, 40, 36, 14},
      {ControlKind::PushButton, C::kDelete, "删除", 158, 58, 36, 14},
      {ControlKind::PushButton, C::kClear, "全部清除", 158, 76, 36, 14},
      {ControlKind::ListView, C::kList, "", 198, 4, 128, 162},
      {ControlKind::PushButton, C::kLoad, "载入播放表", 198, 172, 62, 14},
      {ControlKind::PushButton, C::kSave, "保存播放表", 264, 172, 62, 14},
      {ControlKind::Text, C::kSelectedPath, "", 0, 0, 10, 10, CS_HIDDEN},
  };
  return t;
}

// Pairs of name and patterns, ended by "||".
constexpr const char* kPlaylistFilter = "文件列表(*.VPL)|*.vpl|所有文件(*.*)|*.*||";

// Where an item's text starts inside its cell: the tip's text lies over the item's own.
constexpr int kTitleTipTextOffset = 2;

// "C:/a/b.vpl" gives "C:/a", and a bare name gives an empty string.
std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }
}  // namespace

void CFileListCtrl::ShowFiles() {
  DeleteAllItems();
  for (int i = 0; i < files_.GetCount(); ++i) InsertItem(i, files_.GetAt(i));
}

void CFileListCtrl::KeepFiles() {
  files_.Clear();
  for (int i = 0; i < GetItemCount(); ++i) files_.Add(GetItemText(i, 0));
}

void CFileListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  tip_.Create(this);
  TrackMouseMoves(true);
}

// The cell is clipped at the client area's right edge, so the rectangle given to the tip ends
// where the list stops. Returns -1 when no item is hit or its rectangle cannot be read.
int CFileListCtrl::HitTestCell(POINT point, RECT* cell) const {
  const int item = HitTest(point);
  if (item < 0 || !GetSubItemRect(item, 0, cell)) return -1;
  RECT client{};
  GetClientRect(&client);
  cell->right = std::min(cell->right, client.right);
  return item;
}

void CFileListCtrl::OnMouseMove(UINT flags, POINT point) {
  // Tips appear only while no mouse button is held and the list is in list view, the style that
  // OnInitDialog sets.
  if ((flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0 || (GetStyle() & LVS_TYPEMASK) != LVS_LIST) return;
  RECT cell{};
  const int item = HitTestCell(point, &cell);
  if (item >= 0) tip_.Show(cell, GetItemText(item, 0), kTitleTipTextOffset);
}

void CFileListCtrl::OnDestroy() { tip_.DestroyWindow(); }

// initFilePath_ refers to the caller's string. Loading or saving a playlist writes its folder back
// there, so that string must outlive the page.
CFileListDlg::CFileListDlg(std::string& initFilePath)
    : CPropertyPage(FileListTemplate()), initFilePath_(initFilePath) {
  BindControl(kTree, tree_);
  BindControl(kList, list_);
}

// A null block leaves the store empty. The list shows the store only when ShowFiles runs.
void CFileListDlg::SetFiles(const char* block) {
  list_.Files().Clear();
  if (block) list_.Files().AddMultiString(block);
}

const char* CFileListDlg::GetFiles() {
  // Without a window, the store is returned as it was last kept.
  if (list_.Widget()) list_.KeepFiles();
  return list_.Files().GetMultiString();
}

int CFileListDlg::GetSelectedIndex() const {
  // Any index outside 1 to count - 1, including -1 when nothing was selected, yields 0.
  return selectedIndex_ > 0 && selectedIndex_ < list_.Files().GetCount() ? selectedIndex_ : 0;
}

BOOL CFileListDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  for (const char* extension : {"dat", "avi", "mpg", "mpeg", "mpa", "mpv", "mp1", "mp2", "mp3", "wav", "ra", "rm"})
    tree_.AddExtension(extension);
  tree_.DisplayTree("", true);
  list_.ModifyStyle(LVS_TYPEMASK, LVS_LIST | LVS_SINGLESEL);
  list_.ShowFiles();
  CheckDlgButton(kMediaFiles, fileType_ == 0);
  CheckDlgButton(kAllFiles, fileType_ == 1);
  // When the start path cannot be selected, the working directory is tried instead. On error that
  // path is empty.
  if (!tree_.SelectPath(initFilePath_)) {
    std::error_code error;
    tree_.SelectPath(std::filesystem::current_path(error).string());
  }
  UpdateButtons();
  return TRUE;
}

void CFileListDlg::DestroyWindow() {
  if (list_.Widget()) list_.KeepFiles();
  CPropertyPage::DestroyWindow();
}

void CFileListDlg::UpdateButtons() {
  auto enable = [this](int id, bool on) {
    if (CWnd* button = GetDlgItem(static_cast<UINT>(id))) button->EnableWindow(on);
  };
  // Delete needs a selected item, Clear and Save need any item, and Add needs a file selected in
  // the tree.
  const bool any = list_.GetItemCount() > 0;
  enable(kDelete, list_.GetNextSelected() >= 0);
  enable(kClear, any);
  enable(kSave, any);
  enable(kAdd, platform::disc::IsFilePath(selectedPath_));
}

// Always appends at the end, so a path already listed is added again.
void CFileListDlg::AppendFile(const std::string& path) { list_.InsertItem(list_.GetItemCount(), path); }

void CFileListDlg::AddSelectedFile() {
  if (!platform::disc::IsFilePath(selectedPath_)) return;
  AppendFile(selectedPath_);
  UpdateButtons();
}

void CFileListDlg::DeleteSelected() {
  // Walks backwards so that deleting an item does not shift the indices still to be checked.
  for (int index = list_.GetItemCount() - 1; index >= 0; --index)
    if (list_.GetItemState(index, LVIS_SELECTED)) list_.DeleteItem(index);
  UpdateButtons();
}

void CFileListDlg::ClearList() {
  list_.DeleteAllItems();
  UpdateButtons();
}

void CFileListDlg::SetFileType(int choice) {
  // The radios are re-checked even when the choice is unchanged, but only a change refilters the
  // tree.
  CheckDlgButton(kMediaFiles, choice == 0);
  CheckDlgButton(kAllFiles, choice == 1);
  if (choice == fileType_) return;
  fileType_ = choice;
  const std::string folder = platform::disc::IsFolderPath(selectedPath_) ? selectedPath_ : FolderOf(selectedPath_);
  tree_.SetFilter(folder, choice == 0);
  UpdateButtons();
}

void CFileListDlg::LoadPlaylist() {
  CFileDialog dialog(true, "vpl", "default.vpl", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kPlaylistFilter, this);
  if (platform::disc::IsFolderPath(initFilePath_)) dialog.SetInitialFolder(initFilePath_);
  if (dialog.DoModal() != IDOK) return;
  // Loaded paths are added after the present items rather than replacing them.
  for (const std::string& path : varnplayer::ReadPlaylist(dialog.GetPathName())) AppendFile(path);
  initFilePath_ = FolderOf(dialog.GetPathName());
  UpdateButtons();
}

void CFileListDlg::SavePlaylist() {
  CFileDialog dialog(false, "vpl", "default.vpl", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kPlaylistFilter, this);
  if (platform::disc::IsFolderPath(initFilePath_)) dialog.SetInitialFolder(initFilePath_);
  if (dialog.DoModal() != IDOK) return;
  std::vector<std::string> paths;
  // The list's items are written rather than the store, so changes not yet kept are included.
  for (int i = 0; i < list_.GetItemCount(); ++i) paths.push_back(list_.GetItemText(i, 0));
  varnplayer::WritePlaylist(dialog.GetPathName(), paths);
  initFilePath_ = FolderOf(dialog.GetPathName());
}

BOOL CFileListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kAdd: AddSelectedFile(); return TRUE;
    case kDelete: DeleteSelected(); return TRUE;
    case kClear: ClearList(); return TRUE;
    case kLoad: LoadPlaylist(); return TRUE;
    case kSave: SavePlaylist(); return TRUE;
    case kMediaFiles: SetFileType(0); return TRUE;
    case kAllFiles: SetFileType(1); return TRUE;
    default: return CPropertyPage::OnCommand(wParam, lParam);
  }
}

LRESULT CFileListDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    const int from = static_cast<int>(header->idFrom);
    if (from == kTree && header->code == TVN_SELCHANGED) {
      // The selection's path is mirrored into the hidden text control and decides whether Add is
      // enabled.
      selectedPath_ = tree_.GetItemPath(tree_.GetSelectedItem());
      if (CWnd* hidden = GetDlgItem(kSelectedPath)) hidden->SetWindowText(selectedPath_);
      UpdateButtons();
      return 0;
    }
    if (from == kTree && header->code == NM_DBLCLK) {
      AddSelectedFile();
      return 0;
    }
    if (from == kList && header->code == LVN_ITEMCHANGED) {
      UpdateButtons();
      return 0;
    }
    if (from == kList && header->code == NM_DBLCLK) {
      // Posting lets the sheet act after this notification returns. An index of -1 maps to 0 in
      // GetSelectedIndex.
      selectedIndex_ = list_.GetNextSelected();
      if (CWnd* sheet = GetParent()) sheet->PostMessage(WM_COMMAND, kPlayFromListCommand, 0);
      return 0;
    }
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}
