/*
 * Runs the shell demo as a single instance. A later start hands its command line to the running
 * one, and only the first start goes on. That start loads the accelerator table and runs the main
 * dialog modally, with its settings in shelldemo.ini. PreTranslateMessage applies the accelerators
 * only while that dialog is the active window.
 */
#include "programs/shelldemo/app/shell_demo_app.h"

#include "platform/ui/program_resources.h"
#include "programs/shelldemo/ui/resource_ids.h"
#include "programs/shelldemo/ui/resources.h"
#include "programs/shelldemo/ui/shell_demo_dialog.h"

namespace shelldemo {
namespace {
constexpr const char* kMutexName = "MorvaneShellDemo";
constexpr const char* kCaption = "MorvaneLumora 程序外壳样例";
}  // namespace

CShellDemoApp::CShellDemoApp() : CWinApp("程序外壳样例") {}

void CShellDemoApp::RegisterResources() {
  CWinApp::RegisterResources();
  platform::ui::RegisterProgramResources(Resources());
}

BOOL CShellDemoApp::InitInstance() {
  SingleInstanceRequest request;
  request.mutexName = kMutexName;
  request.caption = kCaption;
  request.searchRounds = 20;
  request.onRunning = [this](const platform::ui::InstancePeer& peer) { HandOverCommandLine(peer, CommandLine()); };
  // Any result other than First ends start-up without opening a window.
  if (SingleInstanceStep(request) != InstanceStart::First) return FALSE;

  accelerators_ = LoadAccelerators(IDR_ACCELERATORS);
  CShellDemoDialog dialog(SettingsFolder() / "shelldemo.ini");
  m_pMainWnd = &dialog;
  dialog.DoModal();
  // Cleared before the stack dialog is destroyed, so PreTranslateMessage and Screenshots never
  // reach a dead window.
  m_pMainWnd = nullptr;
  return FALSE;
}

BOOL CShellDemoApp::PreTranslateMessage(MSG* msg) {
  if (m_pMainWnd && m_pMainWnd->Widget() && m_pMainWnd->Widget()->isActiveWindow() &&
      TranslateAccelerator(m_pMainWnd->GetSafeHwnd(), accelerators_, msg))
    return TRUE;
  return CWinApp::PreTranslateMessage(msg);
}

void CShellDemoApp::Screenshots(const ScreenshotWriter& save) {
  CWinApp::Screenshots(save);
  // The about box is shot in addition to the default pictures, modal over the main window.
  CShellDemoAboutDialog about(m_pMainWnd);
  ShootModal(about, save, "about");
}

}  // namespace shelldemo
