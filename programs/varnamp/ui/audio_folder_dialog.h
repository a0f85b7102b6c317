// The folder dialog of the playlist's "add folder": opens at an initial folder and asks
// whether sub-folders are included.
#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/folder_browser.h"

namespace varnamp {

class CAudioFolderDialog : public CFolderBrowseDialog {
 public:
  CAudioFolderDialog(CWnd* owner, int titleStringId) : CFolderBrowseDialog(owner, std::string(), titleStringId) {}

  void SetInitialFolder(const std::string& folder) { initial_ = folder; }
  void OnInitialized() override;
};

struct FolderChoice {
  std::string folder;
  bool includeSubFolders = true;
};
// Runs the dialog with the playlist's title, flags and check box; nullopt when cancelled.
std::optional<FolderChoice> ChooseFolderToAdd(CWnd* owner, const std::string& initialFolder);

}  // namespace varnamp
