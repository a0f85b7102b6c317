// The engine host dialog: the engine, the video window, the play lists and play modes. It
// drains the engine's events into list moves and disc handling and calls four hooks that
// the main dialog overrides.
#pragma once

#include "engine/interface/ivm_player.h"
#include "programs/varnplayer/core/engine_host.h"
#include "programs/varnplayer/ui/settings_dialog.h"
#include "programs/varnplayer/ui/video_window.h"
#include "toolkit/engine/engine_factory.h"

class CPlayerBaseDialog : public CSettingsDialog, private varnplayer::IEngineHostSite {
 public:
  static constexpr UINT kEngineMessage = WM_USER + 101;

  explicit CPlayerBaseDialog(DialogTemplate dialogTemplate, CWnd* parent = nullptr,
                             varnplayer::CVideoSettings settings = varnplayer::CVideoSettings());
  ~CPlayerBaseDialog() override;

  BOOL OnInitDialog() override;
  // Settings first, then the video window, then the engine is closed and released.
  void DestroyWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  varnplayer::CEngineHost& Host() { return host_; }
  IVMPlayer* Engine() const { return host_.Engine(); }
  CVideoWindow& VideoWindow() { return videoWindow_; }

  int PlayCurrentItem(int restart, int toggle) { return host_.PlayCurrentItem(restart, toggle); }
  void OpenSource(const char* name) { host_.OpenSource(name); }
  void PlayNext() { host_.PlayNext(); }
  void PlayPrevious() { host_.PlayPrevious(); }
  int StepItem(int wrap, int forward) { return host_.StepItem(wrap, forward); }
  void ApplyOsdSettings();
  void UpdateVideoWindow();
  void ToggleVideoFullScreen();

  // Where the engine comes from (the library's process-wide engine); tests put in a fake.
  using EngineFactory = toolkit::EngineFactory;
  static void SetEngineFactory(EngineFactory factory);

 protected:
  // The four hooks the main dialog overrides (the engine host calls them).
  void OnMediaChanged() override {}
  void UpdateControlStates() override {}
  void OnPlayStateChanged(int) override {}
  void OpenMediaFiles() override {}

  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;

 private:
  // IEngineHostSite
  bool IsHostEnabled() override { return IsWindowEnabled(); }
  void ShowOsdText(int stringId) override;
  void ShowOpenError() override;
  bool AskPlayInsertedDisc() override;
  void CloseMultiPicture() override { videoWindow_.CloseMultiPicture(); }
  void DestroyVideoWindow() override { videoWindow_.DestroyWindow(); }

  CVideoWindow videoWindow_;
  varnplayer::CEngineHost host_;
};
