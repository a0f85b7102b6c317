/*
 * Starts the video player. A single-instance check comes first, and a second start hands its
 * command line to the running instance. The first instance then loads the keyboard accelerators
 * and runs the main dialog modally. InitInstance returns FALSE on every path, so the application
 * ends once the dialog closes or the start is handed over. While the dialog is the active window,
 * PreTranslateMessage tries the accelerators first.
 */
#include "programs/varnplayer/app/video_player_app.h"

#include <filesystem>

#include "programs/varnplayer/core/command_line.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "programs/varnplayer/ui/resources.h"
#include "programs/varnplayer/ui/video_player_dialog.h"

namespace varnplayer {

CVideoPlayerApp::CVideoPlayerApp() : CWinApp("MorvaneLumora III") {}

void CVideoPlayerApp::RegisterResources() {
  CWinApp::RegisterResources();
  RegisterVarnPlayerResources();
}

BOOL CVideoPlayerApp::InitInstance() {
  SingleInstanceRequest request;
  request.mutexName = kMutexName;
  request.caption = LoadText(kStringCaption);
  request.onRunning = [this](const platform::ui::InstancePeer& peer) {
    // File words are made absolute here: the running instance works in another folder.
    std::error_code error;
    // With the error_code overload, a failing current_path gives an empty path instead of
    // throwing.
    HandOverCommandLine(peer, MakeHandOverText(Arguments(), std::filesystem::current_path(error)));
  };
  switch (SingleInstanceStep(request)) {
    case InstanceStart::HandedOver: return FALSE;
    case InstanceStart::Failed:
      // A mutex that cannot be made ends the program silently; a hung instance that could
      // not be ended is reported.
      if (platform::ui::FindInstanceWindow(request.caption)) AfxMessageBox(kStringInternalError);
      return FALSE;
    case InstanceStart::First: break;
  }

  accelerators_ = LoadAccelerators(kAccelerators);
  // A failed load is reported, but the dialog still runs; PreTranslateMessage skips null
  // accelerators.
  if (!accelerators_) AfxMessageBox(kStringAcceleratorFailed);

  CVideoPlayerDialog dialog;
  std::error_code error;
  dialog.SetProcessCommandLine(OwnCommandLine(Arguments(), std::filesystem::current_path(error)));
  if (!CommandLine().empty()) dialog.ParseCommandLine(nullptr);
  m_pMainWnd = &dialog;
  dialog.DoModal();
  // Cleared once the dialog, which lives on this stack frame, is gone, so PreTranslateMessage no
  // longer reaches it.
  m_pMainWnd = nullptr;
  return FALSE;
}

BOOL CVideoPlayerApp::PreTranslateMessage(MSG* msg) {
  if (m_pMainWnd != nullptr && m_pMainWnd->Widget() != nullptr && m_pMainWnd->Widget()->isActiveWindow() &&
      accelerators_ && TranslateAccelerator(m_pMainWnd->GetSafeHwnd(), accelerators_, msg))
    return TRUE;
  return CWinApp::PreTranslateMessage(msg);
}

}  // namespace varnplayer
