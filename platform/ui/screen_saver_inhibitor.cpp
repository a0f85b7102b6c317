/*
 * Holds a screen-saver inhibition through the session bus's org.freedesktop.ScreenSaver service.
 * Inhibit returns a cookie that is kept until Set(false) sends UnInhibit with it. wanted_ records
 * the requested state, so repeating the same request does nothing.
 */
#include "platform/ui/screen_saver_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace platform::ui {
namespace {
QDBusMessage ScreenSaverCall(const char* method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                        QStringLiteral("/org/freedesktop/ScreenSaver"),
                                        QStringLiteral("org.freedesktop.ScreenSaver"), QString::fromLatin1(method));
}
}  // namespace

void ScreenSaverInhibitor::Set(bool inhibit) {
  if (inhibit == wanted_) return;
  wanted_ = inhibit;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (inhibit) {
    // wanted_ is already true, so a later Set(true) does nothing until a Set(false) comes first.
    if (!bus.isConnected()) return;
    QDBusMessage call = ScreenSaverCall("Inhibit");
    call << QString::fromStdString(application_) << QStringLiteral("Playing a video");
    // Waits up to 2000 ms; an error reply or one without arguments leaves cookie_ at 0.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      cookie_ = reply.arguments().constFirst().toUInt();
    return;
  }
  // A cookie of 0 means nothing is held, so no call is sent.
  if (cookie_ != 0 && bus.isConnected()) {
    QDBusMessage call = ScreenSaverCall("UnInhibit");
    call << cookie_;
    // NoBlock lets the release, including the one made by the destructor, return without waiting
    // for a reply.
    bus.call(call, QDBus::NoBlock);
  }
  cookie_ = 0;
}

}  // namespace platform::ui
