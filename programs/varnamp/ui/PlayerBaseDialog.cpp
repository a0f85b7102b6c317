/*
 * Builds the player engine through a replaceable factory when the dialog opens, and hands the
 * engine's notify message and the next-item timer to the host. The host is closed around the
 * window's destruction: BeginClose runs before the base destroys the window, and Shutdown runs
 * after it.
 */
#include "programs/varnamp/ui/PlayerBaseDialog.h"

#include "programs/varnamp/ui/AudioStrings.h"
#include "toolkit/ui/error_dialog.h"

namespace varnamp {
namespace {

IVMPlayer* CreateLibraryEngine() {
  IVMPlayer* engine = nullptr;
  return CreateVMPlayer(&engine) == S_OK ? engine : nullptr;
}

// The factory is a function-local static, so it exists on first use and starts as the library
// engine.
CPlayerBaseDialog::EngineFactory& Factory() {
  static CPlayerBaseDialog::EngineFactory factory = CreateLibraryEngine;
  return factory;
}

}  // namespace

void CPlayerBaseDialog::SetEngineFactory(EngineFactory factory) {
  // An empty factory restores the library one, so Factory()() always has a function to call.
  Factory() = factory ? std::move(factory) : EngineFactory(CreateLibraryEngine);
}

CPlayerBaseDialog::CPlayerBaseDialog(DialogTemplate dialogTemplate, CWnd* parent, CAudioSettings settings)
    : CSettingsDialog(std::move(dialogTemplate), parent, std::move(settings)) {}

BOOL CPlayerBaseDialog::OnInitDialog() {
  CSettingsDialog::OnInitDialog();
  // If the factory gives null or the attach fails, the error text is shown and the dialog ends
  // with IDCANCEL before any notify window is set.
  if (!host_.AttachEngine(Factory()())) {
    ShowErrorDialogText(AudioText(kStringProgramBroken), nullptr, MB_ICONINFORMATION, nullptr);
    EndDialog(IDCANCEL);
    return FALSE;
  }
  host_.Engine()->SetNotifyWindow(GetSafeHwnd(), kEngineMessage, 0);
  return TRUE;
}

void CPlayerBaseDialog::DestroyWindow() {
  host_.BeginClose();
  CSettingsDialog::DestroyWindow();
  host_.Shutdown();
}

LRESULT CPlayerBaseDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kEngineMessage) {
    host_.OnEngineEvent();
    return 0;
  }
  return CSettingsDialog::WindowProc(message, wParam, lParam);
}

void CPlayerBaseDialog::OnTimer(UINT id) {
  if (id == kNextItemTimer) {
    host_.OnNextItemTimer();
    return;
  }
  CSettingsDialog::OnTimer(id);
}

void CPlayerBaseDialog::OnClose() {
  host_.BeginClose();  // a waiting next-item step is cancelled, none starts any more
  CSettingsDialog::OnClose();
}

}  // namespace varnamp
