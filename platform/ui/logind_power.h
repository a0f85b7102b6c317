// Powering off through systemd-logind on the system bus (org.freedesktop.login1).
#pragma once

#include <QDBusConnection>

#include "platform/ui/desktop_services.h"

namespace platform::ui {

class LogindPower {
 public:
  explicit LogindPower(QDBusConnection bus = QDBusConnection::systemBus()) : bus_(std::move(bus)) {}
  // "yes", "challenge", "no", "na"; kUnreachable when the manager does not answer.
  PowerOffAnswer CanPowerOff() const;
  // PowerOff(interactive): true when the manager accepted the request.
  bool PowerOff(bool interactive) const;

 private:
  QDBusConnection bus_;
};

}  // namespace platform::ui
