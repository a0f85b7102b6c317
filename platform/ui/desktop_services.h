// Desktop services under the system helpers: the tray's icon table, powering off through the
// login manager, the work area. Each is a replaceable function (tests swap single entries);
// the defaults talk to the desktop.
#pragma once

#include <functional>
#include <string>

#include <QIcon>

#include "platform/ui/win_defs.h"

namespace platform::ui {

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

// One tray icon request; the tip field holds at most 63 bytes and a terminating zero.
struct NotifyIconData {
  HWND window = nullptr;
  UINT id = 0;
  UINT flags = 0;
  UINT callbackMessage = 0;
  QIcon icon;
  char tip[64] = {};
};

// The login manager's answers to "may this user power off?".
enum class PowerOffAnswer { kYes, kChallenge, kNo, kNotAvailable, kUnreachable };
PowerOffAnswer PowerOffAnswerFromText(const std::string& text);

struct DesktopServices {
  // Adds, changes or removes an icon of the tray's table (keyed by window and id). Adding an
  // icon that exists, or changing or removing one that does not, fails.
  std::function<bool(DWORD message, const NotifyIconData& data)> notifyIcon;
  std::function<PowerOffAnswer()> canPowerOff;
  // Asks the login manager to power off, letting it ask the user for authorisation.
  std::function<bool()> powerOff;
  // The primary screen's rectangle without panels and docks.
  std::function<RECT()> workArea;
  // What a helper reports instead of acting (a dry-run power-off).
  std::function<void(const std::string& text)> report;
};

// The process-wide services (desktop implementations until replaced).
DesktopServices& Desktop();
// Puts back the desktop implementations (and removes the icons they made).
void ResetDesktop();

}  // namespace platform::ui
