/*
 * Builds the item-edit dialog from a template in code and moves four strings through it. SetItem
 * fills the old and new title and path alike, the data exchange puts them into the edit boxes, and
 * after the dialog the caller reads the new pair. The browse button opens a file dialog that
 * starts in the shared last folder and writes the chosen file's folder back to it.
 */
#include "programs/varnamp/ui/item_info_dialog.h"

#include <filesystem>

#include "platform/ui/file_dialog.h"
#include "toolkit/core/path_helpers.h"

namespace varnamp {
namespace {

DialogTemplate ItemInfoTemplate() {
  using K = ControlKind;
  DialogTemplate t;
  t.id = CItemInfoDialog::kTemplateId;
  t.caption = "媒体文件信息编辑框";
  t.cx = 280;
  t.cy = 150;
  t.controls = {
      {K::GroupBox, -1, "当前媒体文件旧的信息", 7, 5, 266, 52},
      {K::Text, -1, "标题:", 14, 20, 26, 10},
      {K::Edit, CItemInfoDialog::kOldTitle, "", 42, 18, 224, 13, CS_READONLY},
      {K::Text, -1, "路径:", 14, 38, 26, 10},
      {K::Edit, CItemInfoDialog::kOldPath, "", 42, 36, 224, 13, CS_READONLY},
      {K::GroupBox, -1, "当前媒体文件新的信息", 7, 62, 266, 58},
      {K::Text, -1, "标题:", 14, 77, 26, 10},
      {K::Edit, CItemInfoDialog::kNewTitle, "", 42, 75, 224, 13, CS_TABSTOP},
      {K::Text, -1, "路径:", 14, 97, 26, 10},
      {K::Edit, CItemInfoDialog::kNewPath, "", 42, 95, 180, 13, CS_TABSTOP},
      {K::PushButton, CItemInfoDialog::kBrowse, "浏览", 226, 94, 40, 14, CS_TABSTOP},
      {K::DefPushButton, IDOK, "确定", 169, 128, 50, 14, CS_TABSTOP},
      {K::PushButton, IDCANCEL, "取消", 223, 128, 50, 14, CS_TABSTOP},
  };
  return t;
}

}  // namespace

CItemInfoDialog::CItemInfoDialog(CWnd* parent) : CDialog(ItemInfoTemplate(), parent) {}

void CItemInfoDialog::SetItem(const std::string& title, const std::string& path) {
  oldTitle_ = newTitle_ = title;
  oldPath_ = newPath_ = path;
}

void CItemInfoDialog::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kNewPath, newPath_);
  DDX_Text(dx, kNewTitle, newTitle_);
  DDX_Text(dx, kOldPath, oldPath_);
  DDX_Text(dx, kOldTitle, oldTitle_);
}

BOOL CItemInfoDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kBrowse) {
    Browse();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CItemInfoDialog::Browse() {
  // Reads the boxes first, so a title typed before browsing survives the UpdateData(false) that
  // shows the new path.
  UpdateData(true);
  // The shared folder is used only when it is set and FileExists accepts it; otherwise the dialog
  // starts with no initial folder.
  const std::string start = lastFolder_ != nullptr && FileExists(*lastFolder_, true) ? *lastFolder_ : std::string();
  CFileDialog dialog(true, "*.*", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, fileFilter_, this);
  if (!start.empty()) dialog.SetInitialFolder(start);
  if (dialog.DoModal() != IDOK) return;
  const std::string chosen = dialog.GetPathName();
  if (chosen.empty()) return;
  // The shared string is updated only after a file was really chosen; cancelling or an empty path
  // leaves it and the new path as they were.
  if (lastFolder_ != nullptr) *lastFolder_ = std::filesystem::path(chosen).parent_path().string();
  newPath_ = chosen;
  UpdateData(false);
}

}  // namespace varnamp
