/*
 * Supplies the default desktop services and keeps them in one process-wide table whose entries
 * tests may overwrite. Tray requests go to a static icon table keyed by window and id, which owns
 * one CTrayIcon per added icon. Power-off goes to the login manager and the work area comes from
 * Qt's primary screen. ResetDesktop empties the icon table before putting the defaults back.
 */
#include "platform/ui/desktop_services.h"

#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/logind_power.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// The tray's icon table: the shell's side of the classic calls.
class TrayTable {
 public:
  bool Notify(DWORD message, const NotifyIconData& data) {
    const auto key = std::make_pair(data.window, data.id);
    auto found = icons_.find(key);
    // The tip need not be zero-terminated: strnlen stops at the end of the 64-byte field, so a
    // full field gives a 64-character tip and never a read past it.
    const std::string tip(data.tip, ::strnlen(data.tip, sizeof data.tip));
    switch (message) {
      case NIM_ADD: {
        // Adding a key that is already present, or an icon without an owner window, fails and
        // leaves the table unchanged.
        if (found != icons_.end() || !data.window) return false;
        auto icon = std::make_unique<CTrayIcon>();
        // The owner's handlers act on the press: each click posts the down and the up message.
        icon->Create(data.window, data.id, (data.flags & NIF_MESSAGE) ? data.callbackMessage : 0,
                     (data.flags & NIF_ICON) ? data.icon : QIcon(), (data.flags & NIF_TIP) ? tip : std::string(), true);
        icon->Show(true);
        icons_.emplace(key, std::move(icon));
        return true;
      }
      case NIM_MODIFY:
        if (found == icons_.end()) return false;
        if (data.flags & NIF_ICON) found->second->SetIcon(data.icon);
        if (data.flags & NIF_TIP) found->second->SetTip(tip);
        return true;
      case NIM_DELETE:
        if (found == icons_.end()) return false;
        icons_.erase(found);
        return true;
      default:
        return false;
    }
  }
  void Clear() { icons_.clear(); }

 private:
  std::map<std::pair<HWND, UINT>, std::unique_ptr<CTrayIcon>> icons_;
};

TrayTable& Tray() {
  static TrayTable table;
  // The immediately invoked lambda initialises a static, so the post routine is registered once,
  // on the first call to Tray().
  static const bool cleanup = [] {
    // Icons left at the end go with the application, not after it.
    qAddPostRoutine([] { Tray().Clear(); });
    return true;
  }();
  (void)cleanup;
  return table;
}

DesktopServices Defaults() {
  DesktopServices s;
  s.notifyIcon = [](DWORD message, const NotifyIconData& data) { return Tray().Notify(message, data); };
  s.canPowerOff = [] { return LogindPower().CanPowerOff(); };
  s.powerOff = [] { return LogindPower().PowerOff(true); };
  s.workArea = [] {
    EnsureApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return RECT{};
    const QRect r = screen->availableGeometry();
    // Right and bottom are one past the last pixel: an area 1920 wide starting at x 0 ends at
    // 1920.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  };
  s.report = [](const std::string& text) { std::cerr << text << '\n'; };
  return s;
}
}  // namespace

DesktopServices& Desktop() {
  static DesktopServices services = Defaults();
  return services;
}

void ResetDesktop() {
  Tray().Clear();
  Desktop() = Defaults();
}

}  // namespace platform::ui
