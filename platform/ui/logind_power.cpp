/*
 * Asks systemd-logind's manager object on the given bus whether the machine may be powered off,
 * and requests the power-off, each through one blocking method call. ManagerCall builds the call
 * to the login manager's interface, and PowerOffAnswerFromText turns the reply's single string
 * into a PowerOffAnswer. A missing bus, an error reply or an unknown answer is logged and becomes
 * kUnreachable or false, so callers never see a bus error directly.
 */
#include "platform/ui/logind_power.h"

#include <QDBusError>
#include <QDBusMessage>

#include "platform/base/log.h"

namespace platform::ui {
namespace {
// Time limit for the CanPowerOff query only; PowerOff waits without its own limit.
constexpr int kTimeoutMs = 5000;

QDBusMessage ManagerCall(const char* method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                        QStringLiteral("org.freedesktop.login1.Manager"), QString::fromLatin1(method));
}

void LogNoBus(const char* method, const QDBusConnection& bus) {
  const QDBusError error = bus.lastError();
  MORVANE_LOG(power, Error, "login manager %s: no system bus: %s: %s", method, qUtf8Printable(error.name()),
              qUtf8Printable(error.message()));
}

void LogErrorReply(const char* method, const QDBusMessage& reply) {
  MORVANE_LOG(power, Error, "login manager %s: refused: %s: %s", method, qUtf8Printable(reply.errorName()),
              qUtf8Printable(reply.errorMessage()));
}
}  // namespace

// Only these exact lowercase words are recognised; any other text, including the empty text
// CanPowerOff passes for a malformed reply, gives kUnreachable.
PowerOffAnswer PowerOffAnswerFromText(const std::string& text) {
  if (text == "yes") return PowerOffAnswer::kYes;
  if (text == "challenge") return PowerOffAnswer::kChallenge;
  if (text == "no") return PowerOffAnswer::kNo;
  if (text == "na") return PowerOffAnswer::kNotAvailable;
  return PowerOffAnswer::kUnreachable;
}

PowerOffAnswer LogindPower::CanPowerOff() const {
  if (!bus_.isConnected()) {
    LogNoBus("CanPowerOff", bus_);
    return PowerOffAnswer::kUnreachable;
  }
  const QDBusMessage reply = bus_.call(ManagerCall("CanPowerOff"), QDBus::Block, kTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    LogErrorReply("CanPowerOff", reply);
    return PowerOffAnswer::kUnreachable;
  }
  // A reply with no argument or with several becomes the empty text, which maps to kUnreachable
  // and is logged below.
  const std::string text = reply.arguments().size() == 1 ? reply.arguments().front().toString().toStdString() : "";
  const PowerOffAnswer answer = PowerOffAnswerFromText(text);
  if (answer == PowerOffAnswer::kUnreachable)
    MORVANE_LOG(power, Error, "login manager CanPowerOff: an answer it does not define: \"%s\"", text.c_str());
  return answer;
}

bool LogindPower::PowerOff(bool interactive) const {
  if (!bus_.isConnected()) {
    LogNoBus("PowerOff", bus_);
    return false;
  }
  QDBusMessage call = ManagerCall("PowerOff");
  // The one boolean argument tells logind whether it may ask the user for authorisation.
  call << interactive;
  // Authorisation may wait for the user: no time limit beyond the bus's own.
  const QDBusMessage reply = bus_.call(call, QDBus::Block, -1);
  // Only a normal reply counts as accepted; an error reply, or a failed call that returns an error
  // message, is logged and gives false.
  if (reply.type() == QDBusMessage::ReplyMessage) return true;
  LogErrorReply("PowerOff", reply);
  return false;
}

}  // namespace platform::ui
