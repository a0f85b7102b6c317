/*
 * Sends Qt's messages to the "ui" log. A handler maps Qt's message type to a log level, skips
 * levels the log has disabled (fatal messages excepted), and writes the text, naming the category
 * unless it is Qt's "default". RouteQtMessages installs the handler once.
 */
#include "platform/ui/qt_log.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <mutex>

#include "platform/base/log.h"

namespace platform::ui {
namespace {
using platform::log::Level;

Level LevelOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return Level::Debug;
    case QtInfoMsg:
      return Level::Info;
    case QtWarningMsg:
      return Level::Warning;
    case QtCriticalMsg:
    case QtFatalMsg:
      return Level::Error;
  }
  // Any type value outside the switch is logged as an error.
  return Level::Error;
}

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const Level level = LevelOf(type);
  // A fatal message ends the process after this handler; it is always written.
  if (type != QtFatalMsg && !platform::log::Enabled("ui", level)) return;
  const QByteArray bytes = text.toUtf8();
  if (context.category != nullptr && std::strcmp(context.category, "default") != 0)
    platform::log::Write("ui", level, "qt %s: %s", context.category, bytes.constData());
  else
    platform::log::Write("ui", level, "qt: %s", bytes.constData());
}
}  // namespace

void RouteQtMessages() {
  static std::once_flag once;
  // call_once keeps repeated or concurrent calls to a single installation.
  std::call_once(once, [] { qInstallMessageHandler(Handler); });
}

}  // namespace platform::ui
