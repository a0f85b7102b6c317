// VarnRipper's application: one instance (a second start only says so), settings seeded
// into the settings folder, the main form run modally.
#pragma once

#include "platform/ui/win_app.h"

namespace varnripper {

class CVarnRipperApp : public CWinApp {
 public:
  CVarnRipperApp();
  void RegisterResources() override;
  BOOL InitInstance() override;
  void Screenshots(const ScreenshotWriter& save) override;
};

}  // namespace varnripper
