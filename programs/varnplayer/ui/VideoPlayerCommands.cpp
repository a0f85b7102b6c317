// The main window's commands of the menus, drop, bookmarks and capture. The dialog routes
// every WM_COMMAND it does not handle itself through OnPlayerCommand.
#include "programs/varnplayer/ui/VideoPlayerDialog.h"

BOOL CVideoPlayerDialog::OnPlayerCommand(UINT) { return FALSE; }

void CVideoPlayerDialog::ShowOptionsSheet(int) {}
void CVideoPlayerDialog::ShowPlaySourceSheet(int) {}
void CVideoPlayerDialog::CaptureFrame() {}
void CVideoPlayerDialog::ToggleDiscDoor() {}
void CVideoPlayerDialog::ShowBookmarkMenu() {}
void CVideoPlayerDialog::ShowItemMenu(POINT) {}
void CVideoPlayerDialog::LaunchConverter() {}

void CVideoPlayerDialog::ApplyLoopMode() {
  // loop mode 0, 1, 2 -> the engine's play modes 1, 2, 3
  if (Engine() != nullptr) Engine()->SetPlayMode(Host().loopMode + 1);
}
