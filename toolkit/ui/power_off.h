// Powering the machine off (the audio player's scheduled action, the converter's shutdown when
// done): the one gate every program goes through. Real for users; a dry run, which only reports
// what it would do, when MORVANE_POWER says "dry" (every test gets it from its registration)
// and whenever CI is set.
#pragma once

namespace toolkit {
enum class PowerMode { kReal, kDry };
// The gate: values of MORVANE_POWER and CI (null when unset). Unset, empty or "real" is real;
// any other value is dry, and so is every value while CI is set.
PowerMode PowerModeFrom(const char* powerSetting, const char* ci);
// Real: asks the login manager and requests the power-off; true when it accepted. Dry: reports
// what it would do, touches nothing and answers true (the program goes on as after a power-off).
bool PowerOff(PowerMode mode);
}  // namespace toolkit

// The gate with this process's environment. True when the power-off was requested (or, dry,
// reported): the user may power off (the login manager answers "yes" or "challenge") and it
// accepted the request. "no" and "na" mean the right is missing.
bool ShutdownWindows();
