// Powering the machine off for the scheduled action. It acts only when MORVANE_POWER is
// "real" and CI is not set; otherwise it reports what it would do and acts on nothing.
#pragma once

namespace toolkit {
// The switch: values of MORVANE_POWER and CI (null when unset).
bool PowerOffAllowed(const char* powerSetting, const char* ci);
// Powers off through the desktop's login manager when allowed, else only reports.
bool PowerOff(bool allowed);
}  // namespace toolkit

// True when the power-off was requested: the user may power off (the login manager answers
// "yes" or "challenge") and it accepted the request. "no" and "na" mean the right is missing.
bool ShutdownWindows();
