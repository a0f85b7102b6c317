/*
 * Shows the folder browser for adding a folder to the playlist. OnInitialized selects and displays
 * the initial folder once the base browser has set itself up. ChooseFolderToAdd registers the
 * strings the dialog's title and check box need before building it, runs it modally and turns the
 * outcome into an optional choice.
 */
#include "programs/varnamp/ui/audio_folder_dialog.h"

#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"

namespace varnamp {

void CAudioFolderDialog::OnInitialized() {
  CFolderBrowseDialog::OnInitialized();
  // An empty initial folder leaves the base browser's own starting selection.
  if (!initial_.empty()) {
    SetSelection(initial_);
    SetStatusText(initial_);
  }
}

std::optional<FolderChoice> ChooseFolderToAdd(CWnd* owner, const std::string& initialFolder) {
  // Runs first because the title id and the check box text are looked up from these strings.
  RegisterAudioStrings();
  CAudioFolderDialog dialog(owner, kStringAddFolderTitle);
  dialog.SetInitialFolder(initialFolder);
  dialog.SetFlags(5);
  dialog.SetCheckBox(AudioText(kStringAddSubFolders), true);
  // A false DoModal result means cancelled; otherwise the path and the check box's state are
  // returned together.
  if (!dialog.DoModal()) return std::nullopt;
  return FolderChoice{dialog.ChosenPath(), dialog.IsChecked()};
}

}  // namespace varnamp
