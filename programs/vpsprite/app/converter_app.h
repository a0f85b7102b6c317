// The converter program: one modal main dialog; any number of processes may run.
#pragma once

#include "platform/ui/win_app.h"

namespace vpsprite {

class CConverterApp : public CWinApp {
 public:
  CConverterApp();
  void RegisterResources() override;
  BOOL InitInstance() override;
  void Screenshots(const ScreenshotWriter& save) override;
};

// The settings file in the settings folder, and the output folder used without settings.
std::filesystem::path ConverterSettingsPath();
std::string DefaultOutputFolder();

}  // namespace vpsprite
