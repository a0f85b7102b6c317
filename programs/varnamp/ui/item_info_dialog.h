// "媒体文件信息编辑框": shows a playlist item's title and path and lets the user change both;
// "浏览" picks a new path and keeps the title as typed.
#pragma once

#include <string>
#include <utility>

#include "platform/ui/dialog.h"

namespace varnamp {

class CItemInfoDialog : public CDialog {
 public:
  static constexpr int kTemplateId = 149;
  enum Control : int { kOldTitle = 1032, kOldPath = 1033, kNewTitle = 1034, kNewPath = 1035, kBrowse = 1010 };

  explicit CItemInfoDialog(CWnd* parent = nullptr);

  void SetItem(const std::string& title, const std::string& path);
  const std::string& GetNewTitle() const { return newTitle_; }
  const std::string& GetNewPath() const { return newPath_; }

  // The filter of the "浏览" dialog ("text|patterns|...||").
  void SetFileFilter(std::string filter) { fileFilter_ = std::move(filter); }

  // The last folder of the file dialogs (audio.ini's InitFilePath), shared with the caller.
  void SetLastFolder(std::string* lastFolder) { lastFolder_ = lastFolder; }

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void Browse();

  std::string oldTitle_, oldPath_, newTitle_, newPath_;
  std::string* lastFolder_ = nullptr;
  std::string fileFilter_;
};

}  // namespace varnamp
