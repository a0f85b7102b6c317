/*
 * Main-window level that owns the audio engine. OnInitDialog attaches an engine from the factory
 * and points its notifications at kEngineMessage. WindowProc and OnTimer pass that message and the
 * next-item timer to the host. Closing tells the host to stop before the settings level saves and
 * the engine is shut down.
 */
#include "programs/varnamp/ui/player_base_dialog.h"

#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"
#include "toolkit/engine/engine_factory.h"
#include "toolkit/ui/error_dialog.h"

namespace varnamp {

void CPlayerBaseDialog::SetEngineFactory(EngineFactory factory) { toolkit::SetEngineFactory(std::move(factory)); }

CPlayerBaseDialog::CPlayerBaseDialog(DialogTemplate dialogTemplate, CWnd* parent, CAudioSettings settings)
    : CSettingsDialog(std::move(dialogTemplate), parent, std::move(settings)) {}

BOOL CPlayerBaseDialog::OnInitDialog() {
  CSettingsDialog::OnInitDialog();
  // Runs after the settings level has loaded. With no engine, the dialog reports it, ends with
  // IDCANCEL and returns FALSE.
  if (!host_.AttachEngine(toolkit::CreateEngine())) {
    ShowErrorDialogText(AudioText(kStringProgramBroken), nullptr, MB_ICONINFORMATION, nullptr);
    EndDialog(IDCANCEL);
    return FALSE;
  }
  host_.Engine()->SetNotifyWindow(GetSafeHwnd(), kEngineMessage, 0);
  return TRUE;
}

// BeginClose comes first so no next-item step starts during teardown. The engine is shut down only
// after the base level has written the settings.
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
