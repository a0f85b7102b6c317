#include "toolkit/ui/power_off.h"

#include <cstdlib>
#include <cstring>

#include "platform/ui/desktop_services.h"

namespace toolkit {
bool PowerOffAllowed(const char* powerSetting, const char* ci) {
  return powerSetting && std::strcmp(powerSetting, "real") == 0 && !ci;
}

bool PowerOff(bool allowed) {
  auto& desktop = platform::ui::Desktop();
  if (!allowed) {
    desktop.report("power-off: would ask the login manager to power off (set MORVANE_POWER=real to do it)");
    return false;
  }
  using platform::ui::PowerOffAnswer;
  const PowerOffAnswer answer = desktop.canPowerOff();
  if (answer != PowerOffAnswer::kYes && answer != PowerOffAnswer::kChallenge) return false;
  return desktop.powerOff();
}
}  // namespace toolkit

bool ShutdownWindows() { return toolkit::PowerOff(toolkit::PowerOffAllowed(std::getenv("MORVANE_POWER"), std::getenv("CI"))); }
