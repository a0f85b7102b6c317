/*
 * Decides whether powering off is real or a dry run and carries it out through the desktop
 * services. PowerModeFrom reads the two environment values, PowerOff either only reports or asks
 * the login manager before requesting the power-off, and ShutdownWindows joins the two using the
 * current environment.
 */
#include "toolkit/ui/power_off.h"

#include <cstdlib>
#include <cstring>

#include "platform/base/log.h"
#include "platform/ui/desktop_services.h"

namespace toolkit {
PowerMode PowerModeFrom(const char* powerSetting, const char* ci) {
  // CI wins: any non-null value forces a dry run, whatever MORVANE_POWER says.
  if (ci) return PowerMode::kDry;
  if (!powerSetting || !*powerSetting || std::strcmp(powerSetting, "real") == 0) return PowerMode::kReal;
  return PowerMode::kDry;
}

bool PowerOff(PowerMode mode) {
  auto& desktop = platform::ui::Desktop();
  if (mode == PowerMode::kDry) {
    desktop.report("power-off (dry run): would ask the login manager to power off the computer");
    return true;
  }
  using platform::ui::PowerOffAnswer;
  const PowerOffAnswer answer = desktop.canPowerOff();
  if (answer == PowerOffAnswer::kNo || answer == PowerOffAnswer::kNotAvailable) {
    MORVANE_LOG(power, Error, "power-off: the login manager says the user may not power off (\"%s\")",
                answer == PowerOffAnswer::kNo ? "no" : "na");
    return false;
  }
  // Any answer other than yes, challenge, no or na fails without a log entry.
  if (answer != PowerOffAnswer::kYes && answer != PowerOffAnswer::kChallenge) return false;
  return desktop.powerOff();
}
}  // namespace toolkit

// Both variables are read with getenv on every call, so the mode follows the environment at the
// moment of the call.
bool ShutdownWindows() { return toolkit::PowerOff(toolkit::PowerModeFrom(std::getenv("MORVANE_POWER"), std::getenv("CI"))); }
