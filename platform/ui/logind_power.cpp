#include "platform/ui/logind_power.h"

#include <QDBusMessage>

namespace platform::ui {
namespace {
constexpr int kTimeoutMs = 5000;

QDBusMessage ManagerCall(const char* method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                        QStringLiteral("org.freedesktop.login1.Manager"), QString::fromLatin1(method));
}
}  // namespace

PowerOffAnswer PowerOffAnswerFromText(const std::string& text) {
  if (text == "yes") return PowerOffAnswer::kYes;
  if (text == "challenge") return PowerOffAnswer::kChallenge;
  if (text == "no") return PowerOffAnswer::kNo;
  if (text == "na") return PowerOffAnswer::kNotAvailable;
  return PowerOffAnswer::kUnreachable;
}

PowerOffAnswer LogindPower::CanPowerOff() const {
  if (!bus_.isConnected()) return PowerOffAnswer::kUnreachable;
  const QDBusMessage reply = bus_.call(ManagerCall("CanPowerOff"), QDBus::Block, kTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return PowerOffAnswer::kUnreachable;
  return PowerOffAnswerFromText(reply.arguments().front().toString().toStdString());
}

bool LogindPower::PowerOff(bool interactive) const {
  if (!bus_.isConnected()) return false;
  QDBusMessage call = ManagerCall("PowerOff");
  call << interactive;
  // Authorisation may wait for the user: no time limit beyond the bus's own.
  const QDBusMessage reply = bus_.call(call, QDBus::Block, -1);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace platform::ui
