// The audio player's application object: one running instance per user ("VarnAmpPlayer"),
// the command line of a second start handed over to the first, accelerator table 157, the
// audio-CD handler registration, and the main dialog run modally.
#pragma once

#include "platform/ui/win_app.h"

namespace varnamp {

class CAudioPlayerApp : public CWinApp {
 public:
  static constexpr const char* kMutexName = "VarnAmpPlayer";

  CAudioPlayerApp();
  void RegisterResources() override;
  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The main window, each panel, and the windows docked together as the user sees them.
  void Screenshots(const ScreenshotWriter& save) override;

 private:
  HACCEL accelerators_ = nullptr;
};

}  // namespace varnamp
