// The open and save dialogs with the classic parameters: a filter string of "text|pattern"
// pairs ending in "||", a proposed name, a default suffix that completes a name typed
// without extension, and the question before a file is replaced. The dialog itself runs
// through the replaceable file-dialog services.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/win_defs.h"

class CWnd;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

namespace platform::ui {
// "Text|*.a;*.b|All|*.*||" as the desktop dialog's filter: "Text (*.a *.b);;All (*)".
std::string FileDialogFilter(std::string_view classicFilter);
// The name with ".suffix" added when its file name has no extension (suffix given with or
// without "*." or ".").
std::string CompleteFileName(std::string_view path, std::string_view suffix);
}  // namespace platform::ui

class CFileDialog {
 public:
  CFileDialog(bool openDialog, std::string defaultSuffix = {}, std::string proposedName = {},
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, std::string filter = {}, CWnd* owner = nullptr);

  // The folder the dialog opens in (with the proposed name).
  void SetInitialFolder(const std::string& folder) { initialFolder_ = folder; }
  void SetTitle(const std::string& title) { title_ = title; }
  // IDOK when a file was chosen (and, for a save over an existing file, confirmed), else IDCANCEL.
  int DoModal();
  std::string GetPathName() const { return paths_.empty() ? std::string() : paths_.front(); }
  const std::vector<std::string>& GetPathNames() const { return paths_; }

 private:
  bool ConfirmOverwrite(const std::string& path) const;

  bool open_;
  std::string suffix_;
  std::string proposed_;
  DWORD flags_;
  std::string filter_;
  CWnd* owner_;
  std::string initialFolder_;
  std::string title_;
  std::vector<std::string> paths_;
};
