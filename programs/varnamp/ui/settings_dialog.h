// The main window's settings level: every audio.ini value in memory, loaded when the window
// is made (placement, translucency) and written back when it goes.
#pragma once

#include "programs/varnamp/core/audio_settings.h"
#include "programs/varnamp/ui/skin_host_dialog.h"

namespace varnamp {

class CSettingsDialog : public CSkinHostDialog {
 public:
  CSettingsDialog(DialogTemplate dialogTemplate, CWnd* parent, CAudioSettings settings);

  BOOL OnInitDialog() override;
  // The panels' corners, then every setting, before the window goes.
  void DestroyWindow() override;

  CAudioSettings& Settings() { return settings_; }
  void ApplyTranslucency();
  // The desktop's area less its panels, and the whole desktop over every screen.
  static RECT WorkArea();
  static RECT WholeDesktop();

  // The main dialog records the panels' corners here when the window closes.
  virtual void StoreWindowPositions() {}

 protected:
  CAudioSettings settings_;

 private:
  bool saved_ = false;
};

}  // namespace varnamp
