/*
 * Adapts CMainCommands to the player dialog. Window messages and dropped files are forwarded to
 * commands_. In return, this object serves commands_ as its IMainDialogSite and ICaptureSite,
 * acting on the dialog, its video window and shell helpers, or calling an on* hook; an unset hook
 * does nothing. commands_ is built over the dialog's host and settings, so the dialog must outlive
 * this object. The modal UI also lives here: the capture save prompt, the owner-drawn item and
 * bookmark menus, the play source sheet and the options sheet. The options page last shown and the
 * wallpaper style are kept in public fields between calls.
 */
#include "programs/varnplayer/ui/player_commands.h"

#include <QStandardPaths>
#include <algorithm>
#include <filesystem>

#include "platform/base/folders.h"
#include "platform/base/process.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/services.h"
#include "programs/varnplayer/ui/file_list_page.h"
#include "programs/varnplayer/ui/option_pages.h"
#include "programs/varnplayer/ui/play_source_sheet.h"
#include "toolkit/core/path_helpers.h"
#include "toolkit/core/volume_serial.h"
#include "toolkit/ui/error_dialog.h"
#include "toolkit/ui/owner_draw_menu.h"
#include "toolkit/ui/system_helpers.h"

using namespace varnplayer;

CPlayerCommands::CPlayerCommands(CPlayerBaseDialog& dialog)
    : dialog_(dialog), commands_(dialog.Host(), dialog.Settings(), *this) {
  // Qt returns an empty string when no pictures location is known. In that case the folder of the
  // wallpaper file is used.
  picturesFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
  if (picturesFolder.empty()) picturesFolder = (std::filesystem::path(WallpaperFilePath()).parent_path()).string();
  // Fills the drive list once, at construction.
  commands_.RefreshDrives();
}

CPlayerCommands::~CPlayerCommands() = default;

bool CPlayerCommands::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      // OnCommand gets the first chance at an id. Ids it rejects go to OnMenuCommand, whose answer
      // is returned.
      if (commands_.OnCommand(id)) return true;
      return commands_.OnMenuCommand(id);
    }
    // wParam 0 becomes -1, which opens the page shown last. So posting page 0 reopens
    // lastOptionsPage rather than page 0.
    case kShowOptionsMessage: ShowOptionsSheet(wParam == 0 ? -1 : static_cast<int>(wParam)); return true;
    case kDriveMessage: commands_.PlayDrive(static_cast<int>(wParam)); return true;
    // Taken without any action, so the dialog does no default handling of it.
    case kVideoActivated: return true;
    default: return false;
  }
}

void CPlayerCommands::HandleDrop(const std::vector<std::string>& files) { commands_.OnDropFiles(files); }

// --- capture ---

void CPlayerCommands::CaptureFrame() {
  CVideoSettings& settings = dialog_.Settings();
  CaptureRequest request;
  request.mode = settings.captureModeIndex;
  // An empty capture path falls back to the default under picturesFolder. The setting itself is
  // not changed here.
  request.savePath = settings.capturePath.empty() ? DefaultCapturePath(picturesFolder) : settings.capturePath;
  // The style is clamped to 0..2 before the cast. For example, 5 becomes 2 and -1 becomes 0.
  request.wallpaperStyle = static_cast<platform::WallpaperStyle>(std::clamp(wallpaperStyle, 0, 2));
  request.wallpaperFile = WallpaperFilePath();
  // This object is passed as the capture site, so errors and the save-path question come back to
  // ShowCaptureError and AskSavePath.
  varnplayer::CaptureFrame(*dialog_.Engine(), request, settings.initFilePath, *this);
}

void CPlayerCommands::ShowCaptureError(const std::string& text, const std::string& detail) {
  // An empty detail is passed as null instead of an empty text.
  ShowErrorDialogText(text, nullptr, MB_ICONWARNING, detail.empty() ? nullptr : detail.c_str());
}

std::optional<std::string> CPlayerCommands::AskSavePath(const std::string& folder) {
  CFileDialog save(false, "bmp", "vp_pic.bmp", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "位图格式(*.bmp)|*.bmp||",
                   &dialog_);
  save.SetInitialFolder(folder);
  // Cancelling the file dialog yields nullopt, which means no path.
  if (save.DoModal() != IDOK) return std::nullopt;
  return save.GetPathName();
}

// --- menus ---

namespace {
// Sets the class-level colours of COwnerDrawMenu. Both menus call this before ConvertToOwnerDraw.
void UseMenuColours() {
  COwnerDrawMenu::SetColor(2, RGB(255, 255, 255));
  COwnerDrawMenu::SetMenuColor(RGB(231, 235, 222));
  COwnerDrawMenu::SetGradientColors(RGB(156, 211, 247), RGB(156, 211, 247));
}
}  // namespace

void CPlayerCommands::ShowItemMenu(int x, int y) {
  COwnerDrawMenu menu;
  menu.CreatePopupMenu();
  for (const MenuEntry& entry : commands_.BuildItemMenu())
    menu.AppendMenu(MF_STRING | (entry.checked ? MF_CHECKED : 0), entry.id, entry.text);
  UseMenuColours();
  menu.ConvertToOwnerDraw();
  // The dialog is brought to the foreground first; Windows needs this for the popup to close when
  // the user clicks elsewhere.
  dialog_.SetForegroundWindow();
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, x, y, &dialog_);
}

void CPlayerCommands::ShowBookmarkMenu(int x, int y) {
  // BuildBookmarkMenu reports through enabled whether the jump and delete items can be used.
  bool enabled = false;
  const std::vector<MenuEntry> records = commands_.BuildBookmarkMenu(&enabled);
  COwnerDrawMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kCmdAddBookmark, "添加书签");
  CMenu jumps;
  if (!records.empty()) {
    jumps.CreatePopupMenu();
    for (const MenuEntry& record : records) jumps.AppendMenu(MF_STRING, record.id, record.text);
    // Detach gives the submenu handle to the parent menu, so the jumps object no longer owns or
    // destroys it.
    menu.AppendPopup("跳转到", jumps.Detach());
  } else {
    // With no records there is no submenu, only a plain item, which is greyed unless enabled.
    menu.AppendMenu(MF_STRING | (enabled ? 0 : MF_GRAYED), 3038, "跳转到");
  }
  menu.AppendMenu(MF_SEPARATOR, 0, "");
  menu.AppendMenu(MF_STRING | (enabled ? 0 : MF_GRAYED), kCmdDeleteBookmarks, "删除全部");
  UseMenuColours();
  menu.ConvertToOwnerDraw();
  dialog_.SetForegroundWindow();
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, x, y, &dialog_);
}

// --- sheets ---

void CPlayerCommands::ShowPlaySourceSheet(int filePage) {
  CEngineHost& host = dialog_.Host();
  CVideoSettings& settings = dialog_.Settings();
  CComboSheet sheet;
  CFileListDlg files(settings.initFilePath);
  CCdromFilelistPage disc(dialog_.Engine(), settings, &dialog_);
  sheet.AddPage(&files, CFileListDlg::kTemplateId);
  sheet.AddPage(&disc, CCdromFilelistPage::kTemplateId);
  if (host.fileList.GetCount() > 0) files.SetFiles(host.fileList.GetMultiString());
  // The file page opens unless filePage is 0 and the mode is disc. For example, filePage 0 in disc
  // mode opens page 1, while filePage 1 always opens page 0.
  sheet.SetActivePage(filePage != 0 || host.playMode != kPlayModeDisc ? 0 : 1);
  if (sheet.DoModal() != IDOK) return;
  // After OK, the list is always replaced by the sheet's files and the index reset, even when the
  // disc page was chosen.
  host.fileList.Clear();
  host.fileListIndex = 0;
  host.fileList.AddMultiString(files.GetFiles());
  // The file page with at least one file switches to file-list mode at the selected index and
  // restarts play. The file page with an empty list plays nothing.
  if (sheet.ActivePage() == 0 && host.fileList.GetCount() > 0) {
    host.playMode = kPlayModeFileList;
    host.fileListIndex = files.GetSelectedIndex();
    host.PlayCurrentItem(1, 0);
  } else if (sheet.ActivePage() == 1) {
    host.playMode = kPlayModeDisc;
    host.PlayCurrentItem(1, 0);
  }
}

void CPlayerCommands::ShowOptionsSheet(int page) {
  CVideoSettings& settings = dialog_.Settings();
  // An empty capture path is filled in and saved before the sheet opens, so the capture page
  // starts from a real folder.
  if (settings.capturePath.empty()) {
    settings.capturePath = DefaultCapturePath(picturesFolder);
    settings.SaveCaptureSettings();
  }
  COptionsDialog options;
  options.SetCaption("属性设置");
  options.SetNotifyWindow(&dialog_);
  VideoOptionPages pages(settings, picturesFolder, (platform::ProgramFolder() / "varnplayer").string());
  pages.AddTo(options);
  // A negative page means the page shown last.
  options.currentPage = page >= 0 ? page : lastOptionsPage;
  // The dialog is on top according to setupTopMost while the sheet is open. It returns to
  // mainTopMost afterwards, whatever the result.
  dialog_.SetTopMost(settings.setupTopMost != 0);
  const int result = options.DoModal();
  // Cancelling keeps the last page and the wallpaper style as they were.
  if (result == IDOK) {
    lastOptionsPage = options.currentPage;
    wallpaperStyle = pages.capture.WallpaperStyle();
  }
  dialog_.SetTopMost(settings.mainTopMost != 0);
}

// --- the dialog's needs ---

bool CPlayerCommands::IsMainDialogEnabled() { return dialog_.IsWindowEnabled(); }
void CPlayerCommands::EnableMainDialog(bool enable) { dialog_.EnableWindow(enable); }
void CPlayerCommands::SetSkinElementState(SkinElement element, int state) {
  // Like the other hooks below, this does nothing when the main dialog has not set it.
  if (onSkinElement) onSkinElement(element, state);
}
void CPlayerCommands::ShowOsdText(const std::string& text) { dialog_.VideoWindow().ShowOsdText(text); }
// The message is posted rather than shown directly, so the sheet opens only after the current
// message returns. It arrives through HandleMessage as kShowOptionsMessage.
void CPlayerCommands::PostShowOptions(int page) { dialog_.PostMessage(kShowOptionsMessage, static_cast<WPARAM>(page)); }
void CPlayerCommands::OpenMediaFiles() {
  if (onOpenFiles) onOpenFiles();
}
void CPlayerCommands::ShowAboutBox() {
  if (onAbout) onAbout();
}
void CPlayerCommands::ShowHelp() {
  if (onHelp) onHelp();
}
void CPlayerCommands::SetVideoFullScreen(bool on) { dialog_.VideoWindow().SetFullScreen(on ? 1 : 0); }
void CPlayerCommands::ToggleVideoFullScreen() { dialog_.VideoWindow().SendMessage(WM_LBUTTONDBLCLK, 0, 0); }
void CPlayerCommands::ResizeVideoToPicture() { dialog_.VideoWindow().ResizeToVideo(true); }
void CPlayerCommands::ShowMessage(const std::string& text) {
  MessageBox(dialog_.GetSafeHwnd(), text, dialog_.GetWindowText(), MB_OK);
}
bool CPlayerCommands::IsSpeakerMuted() { return ::IsSpeakerMuted(); }
void CPlayerCommands::SetSpeakerMute(bool mute) { ::SetSpeakerMute(mute); }
void CPlayerCommands::RememberTwoChannelMode(int mode) {
  if (onTwoChannelMode) onTwoChannelMode(mode);
}
DWORD CPlayerCommands::VolumeSerial(const std::string& driveRoot) { return GetVolumeSerial(driveRoot); }
bool CPlayerCommands::StartProgram(const std::string& relativePath, const std::vector<std::string>& args) {
  // The path is relative to the program folder. Any result of StartDetached above 0 counts as
  // started.
  return platform::StartDetached(platform::ProgramFolder() / relativePath, args) > 0;
}
bool CPlayerCommands::ProgramExists(const std::string& relativePath) {
  // Checks the path under the program folder, the same base StartProgram uses.
  return FileExists((platform::ProgramFolder() / relativePath).string(), false);
}
std::string CPlayerCommands::ResolveShortcut(const std::string& path) { return ::ResolveShortcut(path); }
