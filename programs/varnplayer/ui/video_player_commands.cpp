// The main window's commands of the menus, drop, bookmarks and capture: the dialog routes
// every WM_COMMAND it does not handle itself through OnPlayerCommand to CPlayerCommands, and
// gives it what belongs to the skin through its hooks.
#include <QCursor>

#include "platform/ui/resources.h"
#include "platform/ui/string_table.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "programs/varnplayer/ui/resources.h"
#include "programs/varnplayer/ui/video_player_dialog.h"
#include "toolkit/core/menu_item_caption.h"
#include "toolkit/ui/about_dialog.h"
#include "toolkit/ui/owner_draw_menu.h"

// This must run before any command can be routed: OnPlayerCommand, the sheets and the drop handler
// all do nothing while commands_ is empty. The callbacks let CPlayerCommands open files, show help
// and the about box, and set skin elements without knowing their names.
void CVideoPlayerDialog::MakeCommands() {
  commands_ = std::make_unique<CPlayerCommands>(*this);
  commands_->onOpenFiles = [this] { OpenMediaFiles(); };
  commands_->onHelp = [this] { ShowHelp(); };
  commands_->onAbout = [this] {
    CAboutDialog about(MenuItemCaption(varnplayer::LoadText(varnplayer::kStringAboutItem)), varnplayer::kBitmapAbout,
                       this);
    about.DoModal();
  };
  commands_->onSkinElement = [this](varnplayer::SkinElement element, int state) {
    switch (element) {
      case varnplayer::SkinElement::LeftSound: SetButtonState("LEFTSND_FUNCTION", state); break;
      case varnplayer::SkinElement::RightSound: SetButtonState("RIGHTSND_FUNCTION", state); break;
      case varnplayer::SkinElement::MuteState:
        SetIndicator("MUTESTATE_INFO", state);
        // The mute indicator takes the state as given and the button the opposite, the same
        // pairing RefreshMuteIndicator uses: state 0 shows indicator frame 0 and presses the
        // button.
        SetButtonState("MUTESND_FUNCTION", state == 0 ? 1 : 0);
        break;
    }
  };
  VideoWindow().onDropFiles = [this](const std::vector<std::string>& files) { commands_->HandleDrop(files); };
  DragAcceptFiles(true);
}

BOOL CVideoPlayerDialog::OnPlayerCommand(UINT id) {
  // Returns FALSE before MakeCommands has run, so the command falls through to the base dialog.
  return commands_ && commands_->HandleMessage(WM_COMMAND, id, 0) ? TRUE : FALSE;
}

void CVideoPlayerDialog::ShowOptionsSheet(int page) {
  if (!commands_) return;
  commands_->ShowOptionsSheet(page);
  // Copies the page the sheet ended on into the dialog's own field.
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
  const QPoint at = QCursor::pos();
  if (commands_) commands_->ShowBookmarkMenu(at.x(), at.y());
}

void CVideoPlayerDialog::OnContextMenu(CWnd*, POINT screen) {
  // No menu is shown while the skin dialog has no context menu id set.
  if (ContextMenuId() == 0) return;
  // The commands and bitmaps arrays run in parallel: each command id gets the picture at the same
  // index, and the count passed is the length of commands.
  static const UINT commands[] = {3033, 3054, 3053, 1};
  static const int bitmaps[] = {varnplayer::kBitmapMenuOptions, varnplayer::kBitmapMenuFileList,
                                varnplayer::kBitmapMenuOpen, varnplayer::kBitmapMenuExit};
  const CBitmap band(platform::ui::LoadBitmapResource(varnplayer::kBitmapMenuBand));
  COwnerDrawMenu menu;
  if (!menu.LoadMenu(ContextMenuId(), 0, &band, commands, bitmaps, static_cast<int>(std::size(commands)))) return;
  menu.SetSideBand(1);
  COwnerDrawMenu::SetColor(2, RGB(255, 255, 255));
  COwnerDrawMenu::SetMenuColor(RGB(231, 235, 222));
  // These colours are set through the menu class rather than through this menu object.
  COwnerDrawMenu::SetGradientColors(RGB(156, 211, 247), RGB(156, 211, 247));
  // Drive names sit in 4-byte slots of cdDrives_; the loop stops at the reported count or at the
  // buffer's end, whichever comes first. Each drive gets id 2100 plus its slot and is inserted
  // before item 3053, so two drives give ids 2100 and 2101.
  for (int i = 0; i < cdDriveCount_ && i * 4 < static_cast<int>(sizeof cdDrives_); ++i) {
    const UINT id = 2100 + static_cast<UINT>(i);
    menu.InsertMenu(3053, MF_STRING, id, std::string("播放光盘 ") + (cdDrives_ + i * 4));
    COwnerDrawMenu::SetItemImage(id, varnplayer::kBitmapMenuDisc);
  }
  SetForegroundWindow();
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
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
