// The engine host level of the main window: holds the engine, drains its events into five
// hooks, and runs the next-item step one second after a playback error on a window timer.
#pragma once

#include "engine/interface/ivm_player.h"
#include "programs/varnamp/core/audio_engine_host.h"
#include "programs/varnamp/ui/settings_dialog.h"
#include "toolkit/engine/engine_factory.h"

namespace varnamp {

class CPlayerBaseDialog : public CSettingsDialog, protected IAudioEngineSite {
 public:
  static constexpr UINT kEngineMessage = WM_USER + 100;
  static constexpr UINT kNextItemTimer = 0x4E49;

  CPlayerBaseDialog(DialogTemplate dialogTemplate, CWnd* parent, CAudioSettings settings);

  // False (and the dialog ends) when there is no engine.
  BOOL OnInitDialog() override;
  void DestroyWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  IVMPlayer* Engine() const { return host_.Engine(); }
  CAudioEngineHost& Host() { return host_; }

  // Where the engine comes from (the library's process-wide engine); tests put in a fake.
  using EngineFactory = toolkit::EngineFactory;
  static void SetEngineFactory(EngineFactory factory);

 protected:
  // The five hooks the main dialog overrides.
  void ResetPlayModes(int) override {}
  void OnMediaChanged() override {}
  void UpdateControlStates() override {}
  void OnPlayStateChanged(int) override {}
  void OnItemEnded() override {}

  void OnTimer(UINT id) override;
  void OnClose() override;

 private:
  void StartNextItemTimer(int milliseconds) override { SetTimer(kNextItemTimer, static_cast<UINT>(milliseconds)); }
  void StopNextItemTimer() override { KillTimer(kNextItemTimer); }

  CAudioEngineHost host_{*this};
};

}  // namespace varnamp
