/*
 * Starts the disc server. Outside screenshot mode it first makes sure only one instance runs,
 * posting a show-tray-icon command to an instance already running. It then builds the hidden main
 * window from the program folder, the settings file and the running executable's path. For
 * screenshots it captures the tray menu through the menu track hook instead of showing any window.
 */
#include "programs/discsprite/app/disc_server_app.h"

#include <QMenu>

#include "platform/base/log.h"
#include "platform/ui/menu.h"
#include "platform/ui/program_resources.h"
#include "programs/discsprite/ui/resource_ids.h"
#include "programs/discsprite/ui/resources.h"
#include "toolkit/ui/run_at_startup.h"

namespace discsprite {
namespace {
constexpr const char* kMutexName = "VarnPlayer DiscSprite";
}  // namespace

CDiscServerApp::CDiscServerApp(EngineFactory createEngine)
    : CWinApp("光盘伺服器"), createEngine_(std::move(createEngine)) {}

CDiscServerApp::~CDiscServerApp() = default;

void CDiscServerApp::RegisterResources() {
  CWinApp::RegisterResources();
  platform::ui::RegisterProgramResources(Resources());
}

BOOL CDiscServerApp::InitInstance() {
  if (!IsScreenshotMode()) {
    SingleInstanceRequest request;
    request.mutexName = kMutexName;
    request.caption = kServerCaption;
    request.searchRounds = 0;  // no window (a first start still starting) is an error
    request.goOnWithoutWindow = false;
    request.onRunning = [](const platform::ui::InstancePeer& peer) {
      platform::ui::PostInstanceMessage(peer, WM_COMMAND, ID_SHOW_TRAY_ICON, 0, 2000);
    };
    // First goes on to build the window. HandedOver and Failed both end start-up with FALSE, and
    // Failed first logs the problem and shows the start error.
    switch (SingleInstanceStep(request)) {
      case InstanceStart::First:
        break;
      case InstanceStart::HandedOver:
        return FALSE;
      case InstanceStart::Failed:
        MORVANE_LOG(discsprite, Error, "%s is held by another instance that shows no window", kMutexName);
        AfxMessageBox(IDS_START_ERROR, MB_OK);
        return FALSE;
    }
  }
  window_ = std::make_unique<CDiscServerWnd>(ProgramFolder(), SettingsFolder() / "video.ini",
                                             toolkit::RunningProgramPath());
  // m_pMainWnd is set only after Create succeeds.
  if (!window_->Create(createEngine_)) return FALSE;
  m_pMainWnd = window_.get();
  return TRUE;
}

// The window is never shown: the picture of the program is its tray menu.
void CDiscServerApp::Screenshots(const ScreenshotWriter& save) {
  QImage menu;
  // The hook grabs the popup's image instead of running the menu and returns 0, so no command is
  // chosen. It is cleared right after so that later menus track normally.
  CMenu::SetTrackHook([&menu](QMenu& popup) -> UINT {
    popup.adjustSize();
    menu = popup.grab().toImage();
    return 0;
  });
  window_->ShowTrayMenu(POINT{0, 0});
  CMenu::SetTrackHook(nullptr);
  // If the hook never ran, the image stays null and nothing is saved.
  if (!menu.isNull()) save(menu, "traymenu");
}

}  // namespace discsprite
