// The root of the main dialog chain: every video.ini setting in memory, loaded when the
// window is made and written back when it goes; placement and translucency of the window.
#pragma once

#include "platform/ui/dialog.h"
#include "programs/varnplayer/core/video_settings.h"

class CSettingsDialog : public CDialog {
 public:
  explicit CSettingsDialog(DialogTemplate dialogTemplate, CWnd* parent = nullptr,
                           varnplayer::CVideoSettings settings = varnplayer::CVideoSettings());

  BOOL OnInitDialog() override;
  // Writes every setting (with the window's position) before the window goes.
  void DestroyWindow() override;

  varnplayer::CVideoSettings& Settings() { return settings_; }
  // Puts the window where the saved position (or the default rule) says, above others when
  // the main window is top-most.
  void PlaceWindow();
  // Moves the window (its size now known) inside the work area when it sticks out of it.
  void KeepOnWorkArea();
  void ApplyTranslucency();

 protected:
  varnplayer::CVideoSettings settings_;
  bool saved_ = false;
};
