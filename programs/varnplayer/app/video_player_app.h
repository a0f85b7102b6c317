// The video player's application object: one running instance per user, the command line
// handed over by a second start, the main dialog run modally.
#pragma once

#include "platform/ui/win_app.h"

namespace varnplayer {

class CVideoPlayerApp : public CWinApp {
 public:
  static constexpr const char* kMutexName = "VarnDVDPlayer";

  CVideoPlayerApp();
  void RegisterResources() override;
  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  HACCEL accelerators_;
};

}  // namespace varnplayer
