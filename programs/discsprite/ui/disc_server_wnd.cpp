/*
 * A hidden window keeps a tray icon, reads the engine's disc-inserted events and starts the video
 * player for video discs while auto-play is on. Create must run first: it makes the window,
 * registers it under the server caption, connects the engine when the factory gives one, shows the
 * icon and loads the auto-play flag from the video player's settings file. WindowProc routes tray
 * clicks, engine notifications, close and session end, and OnCommand serves the tray menu. The
 * flag is kept in memory and written back only on close or session end; OnDestroy closes and
 * releases the engine.
 */
#include "programs/discsprite/ui/disc_server_wnd.h"

#include <cstdio>
#include <utility>

#include <QCursor>

#include "engine/interface/player_types.h"
#include "platform/ui/resources.h"
#include "platform/ui/string_table.h"
#include "platform/ui/win_app.h"
#include "platform/ui/win_defs.h"
#include "programs/discsprite/core/auto_play.h"
#include "programs/discsprite/ui/resource_ids.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/core/path_helpers.h"
#include "toolkit/ui/about_dialog.h"
#include "toolkit/ui/owner_draw_menu.h"
#include "toolkit/ui/run_at_startup.h"
#include "toolkit/ui/tray_helpers.h"

namespace discsprite {
namespace {
constexpr const char* kSection = "MAIN_SETUP";
constexpr const char* kAutoPlayKey = "DiscSpriteAutoPlay";
constexpr COLORREF kMenuBackground = RGB(231, 235, 222);
constexpr COLORREF kSelection = RGB(156, 211, 247);
constexpr COLORREF kWhite = RGB(255, 255, 255);
}  // namespace

// launcher_ is given the already-moved member videoIni_, so videoIni_ must be declared before
// launcher_.
CDiscServerWnd::CDiscServerWnd(std::filesystem::path programFolder, std::filesystem::path videoIni,
                               std::string programPath)
    : videoIni_(std::move(videoIni)),
      programPath_(std::move(programPath)),
      launcher_(std::move(programFolder), videoIni_) {}

// Destroying the window runs OnDestroy, which closes and releases the engine.
CDiscServerWnd::~CDiscServerWnd() { DestroyWindow(); }

bool CDiscServerWnd::Create(const EngineFactory& createEngine) {
  // A zero-size window, used only to receive messages.
  if (!CreateWnd(nullptr, RECT{0, 0, 0, 0}, 0, false)) return false;
  SetWindowText(kServerCaption);
  // Makes this window findable by its caption, as a later start of the program does.
  listener_ = std::make_unique<platform::ui::InstanceListener>(*this, kServerCaption);

  IVMPlayer* engine = nullptr;
  // Only S_OK with a non-null pointer counts; otherwise discs go unwatched and only the tray
  // works.
  if (createEngine && createEngine(&engine) == S_OK && engine) {
    engine_ = engine;
    // Engine events are announced to this window as WM_ENGINE_NOTIFY.
    engine_->SetNotifyWindow(GetSafeHwnd(), WM_ENGINE_NOTIFY, 0);
  } else {
    std::fprintf(stderr, "discsprite: the playback engine could not be created; discs are not watched\n");
  }

  ShowTrayIcon();
  const CIniFile ini(videoIni_.string());
  // A missing key reads as TRUE, so auto-play starts out on.
  autoPlay_ = IsDiscSpriteAutoPlayOn(ini.GetString(kSection, kAutoPlayKey, "TRUE"));
  return true;
}

LRESULT CDiscServerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TRAY_NOTIFY:
      // Notifications for other icon ids are ignored.
      if (wParam == kTrayIconId) OnTrayNotify(lParam);
      return 0;
    case WM_ENGINE_NOTIFY:
      OnEngineNotify();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_ENDSESSION:
      // A nonzero wParam means the session is ending; the icon is removed and the flag saved, as
      // in OnClose, but the window is not destroyed.
      if (wParam) {
        DeleteTrayIcon(GetSafeHwnd(), kTrayIconId);
        WriteAutoPlay();
      }
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CDiscServerWnd::OnTrayNotify(LPARAM mouseMessage) {
  // The desktop reports a click once it is over: the left button's release stands for its press.
  if (mouseMessage == WM_LBUTTONUP) {
    // A left click starts the video player with no disc argument.
    launcher_.LaunchVideoPlayer();
  } else if (mouseMessage == WM_RBUTTONUP) {
    const QPoint cursor = QCursor::pos();
    ShowTrayMenu(POINT{cursor.x(), cursor.y()});
  }
  // Reshown after every notification, so an icon lost from the tray comes back.
  ShowTrayIcon();
}

void CDiscServerWnd::OnEngineNotify() {
  if (!engine_) return;
  int category = 0, code = 0;
  std::intptr_t param = 0;
  // Drains every queued event in one notification; the loop stops once GetEvent no longer returns
  // kPlayerOk.
  while (engine_->GetEvent(&category, &code, &param, 0) == kPlayerOk) {
    // Only notify-category insert events that carry a drive are served, and only while auto-play
    // is on; every other event is consumed and dropped.
    if (category != kEventCategoryNotify || code != kEventDiscInserted || !autoPlay_ || param == 0) continue;
    // The drive text stays valid until the next GetEvent.
    const char* drive = reinterpret_cast<const char*>(param);
    int type = kDiscEmpty;
    // A failed type query skips that disc.
    if (engine_->GetDiscType(drive, &type) != kPlayerOk) continue;
    // For example, a DVD in "E:\" starts the player with "disk:E:\", unless a running player
    // handles the disc itself.
    if (IsVideoDisc(type)) launcher_.LaunchVideoPlayer(DiscAddress(drive));
  }
}

BOOL CDiscServerWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The command id is in the low word of wParam.
  switch (LOWORD(wParam)) {
    case ID_SHOW_TRAY_ICON:
      ShowTrayIcon();
      return TRUE;
    case ID_RUN_VIDEO_PLAYER:
      launcher_.LaunchVideoPlayer();
      return TRUE;
    case ID_RUN_AUDIO_PLAYER:
      launcher_.LaunchAudioPlayer();
      return TRUE;
    case ID_AUTO_PLAY:
      // Only the in-memory flag changes; it is saved on close or session end.
      autoPlay_ = !autoPlay_;
      return TRUE;
    case ID_RUN_AT_STARTUP:
      ToggleRunAtStartup();
      return TRUE;
    case ID_ABOUT:
      ShowAbout();
      return TRUE;
    case ID_EXIT:
      AskToExit();
      return TRUE;
    default:
      return CWnd::OnCommand(wParam, lParam);
  }
}

void CDiscServerWnd::ShowTrayIcon() {
  const QIcon icon = platform::ui::LoadIconResource(IDI_TRAY);
  const std::string tip = platform::ui::LoadStringText(IDS_TRAY_TIP).value_or("");
  // Tries to add first; when the icon is already present the add fails and it is modified instead,
  // so repeated calls keep a single icon.
  if (!AddTrayIcon(GetSafeHwnd(), kTrayIconId, icon, tip.c_str(), WM_TRAY_NOTIFY))
    ModifyTrayIcon(GetSafeHwnd(), kTrayIconId, icon, tip.c_str());
}

void CDiscServerWnd::ShowTrayMenu(POINT at) {
  // Loaded on first use and kept for the rest of the process.
  static const CBitmap band(platform::ui::LoadBitmapResource(IDB_MENU_BAND));
  const UINT commands[] = {ID_RUN_VIDEO_PLAYER, ID_RUN_AUDIO_PLAYER};
  const int bitmaps[] = {IDB_VIDEO_PLAYER, IDB_AUDIO_PLAYER};
  COwnerDrawMenu menu;
  // The two player commands get the two bitmaps, paired by index; the menu is not shown if loading
  // fails.
  if (!menu.LoadMenu(IDR_TRAYMENU, 0, &band, commands, bitmaps, 2)) return;
  menu.SetSideBand(1);
  COwnerDrawMenu::SetColor(0, kMenuBackground);
  COwnerDrawMenu::SetColor(2, kWhite);
  COwnerDrawMenu::SetColor(9, kSelection);
  COwnerDrawMenu::SetColor(10, kSelection);

  // Each player item is enabled only when that player's file exists.
  menu.EnableMenuItem(ID_RUN_VIDEO_PLAYER, FileExists(launcher_.VideoPlayerPath().string(), false));
  menu.EnableMenuItem(ID_RUN_AUDIO_PLAYER, FileExists(launcher_.AudioPlayerPath().string(), false));
  menu.CheckMenuItem(ID_RUN_AT_STARTUP, IsRunAtStartup(kAutostartName, programPath_));
  menu.CheckMenuItem(ID_AUTO_PLAY, autoPlay_);

  if (Widget()) Widget()->activateWindow();
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

void CDiscServerWnd::ToggleRunAtStartup() {
  // Flips the autostart entry for this program's path: it is set when absent and removed when
  // present.
  SetRunAtStartup(kAutostartName, !IsRunAtStartup(kAutostartName, programPath_), programPath_);
}

void CDiscServerWnd::ShowAbout() {
  // Drops any request that arrives while the modal dialog is running.
  if (aboutOpen_) return;
  aboutOpen_ = true;
  CAboutDialog about("MorvaneLumora III - 光盘伺服器", IDB_ABOUT);
  about.DoModal();
  aboutOpen_ = false;
}

void CDiscServerWnd::AskToExit() {
  // The close is posted rather than run here, so it happens after this handler returns.
  if (AfxMessageBox(IDS_EXIT_QUESTION, MB_YESNO) == IDYES) PostMessage(WM_CLOSE);
}

void CDiscServerWnd::OnClose() {
  // The icon is removed and the flag saved before the window and its engine go away.
  DeleteTrayIcon(GetSafeHwnd(), kTrayIconId);
  WriteAutoPlay();
  DestroyWindow();
}

void CDiscServerWnd::WriteAutoPlay() const {
  const CIniFile ini(videoIni_.string());
  // Stored as TRUE or FALSE.
  ini.WriteString(kSection, kAutoPlayKey, AutoPlayText(autoPlay_));
}

void CDiscServerWnd::OnDestroy() {
  listener_.reset();
  if (engine_) {
    // Close comes before Release; resetting engine_ to null makes later engine messages return at
    // once.
    engine_->Close(0);
    engine_->Release();
    engine_ = nullptr;
  }
}

}  // namespace discsprite
