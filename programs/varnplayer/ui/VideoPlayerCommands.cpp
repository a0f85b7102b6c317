// The main window's commands of the menus, drop, bookmarks and capture: the dialog routes
// every WM_COMMAND it does not handle itself through OnPlayerCommand to CPlayerCommands, and
// gives it what belongs to the skin through its hooks.
#include <QCursor>

#include "platform/ui/string_table.h"
#include "programs/varnplayer/ui/Resources.h"
#include "programs/varnplayer/ui/VideoPlayerDialog.h"
#include "toolkit/ui/about_dialog.h"

// Creates the command object and gives it the hooks it calls back: opening files, help, the about
// box and skin state changes. Drops on the video window reach the same HandleDrop as drops on the
// dialog.
void CVideoPlayerDialog::MakeCommands() {
  commands_ = std::make_unique<CPlayerCommands>(*this);
  commands_->onOpenFiles = [this] { OpenMediaFiles(); };
  commands_->onHelp = [this] { ShowHelp(); };
  commands_->onAbout = [this] {
    // The caption falls back to the literal name when kStringCaption is not registered.
    CAboutDialog about(platform::ui::LoadStringText(varnplayer::kStringCaption).value_or("MorvaneLumora III"),
                       varnplayer::kBitmapDefaultPicture, this);
    about.DoModal();
  };
  commands_->onSkinElement = [this](varnplayer::SkinElement element, int state) {
    switch (element) {
      case varnplayer::SkinElement::LeftSound: SetButtonState("LEFTSND_FUNCTION", state); break;
      case varnplayer::SkinElement::RightSound: SetButtonState("RIGHTSND_FUNCTION", state); break;
      case varnplayer::SkinElement::MuteState:
        SetIndicator("MUTESTATE_INFO", state);
        // The mute button shows the opposite of the indicator: state 0 sets it to 1, and any other
        // state sets it to 0.
        SetButtonState("MUTESND_FUNCTION", state == 0 ? 1 : 0);
        break;
    }
  };
  VideoWindow().onDropFiles = [this](const std::vector<std::string>& files) { commands_->HandleDrop(files); };
  DragAcceptFiles(true);
}

BOOL CVideoPlayerDialog::OnPlayerCommand(UINT id) {
  // Until MakeCommands has run there is no command object, so every id is reported as not handled.
  return commands_ && commands_->HandleMessage(WM_COMMAND, id, 0) ? TRUE : FALSE;
}

void CVideoPlayerDialog::ShowOptionsSheet(int page) {
  if (!commands_) return;
  commands_->ShowOptionsSheet(page);
  // The page last shown is copied back after the sheet call returns, so the dialog keeps it as
  // well.
  lastOptionsPage_ = commands_->lastOptionsPage;
}

void CVideoPlayerDialog::ShowPlaySourceSheet(int filePage) {
  if (commands_) commands_->ShowPlaySourceSheet(filePage);
}

void CVideoPlayerDialog::CaptureFrame() {
  if (commands_) commands_->CaptureFrame();
}

void CVideoPlayerDialog::ToggleDiscDoor() {
  if (commands_) commands_->ToggleDiscDoor();
}

void CVideoPlayerDialog::ShowBookmarkMenu() {
  // The menu opens at the cursor's screen position, read at the moment of the call.
  const QPoint at = QCursor::pos();
  if (commands_) commands_->ShowBookmarkMenu(at.x(), at.y());
}

void CVideoPlayerDialog::ShowItemMenu(POINT screen) {
  if (commands_) commands_->ShowItemMenu(screen.x, screen.y);
}

void CVideoPlayerDialog::LaunchConverter() {
  if (commands_) commands_->LaunchConverter();
}

void CVideoPlayerDialog::ApplyLoopMode() {
  if (commands_) commands_->ApplyLoopMode();
}
