// The demo program on the application shell: one instance, a main dialog from a resource
// template with its menu and accelerator table, settings written however it ends.
#pragma once

#include "platform/ui/win_app.h"

namespace shelldemo {

class CShellDemoApp : public CWinApp {
 public:
  CShellDemoApp();

  void RegisterResources() override;
  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void Screenshots(const ScreenshotWriter& save) override;

 private:
  HACCEL accelerators_;
};

}  // namespace shelldemo
