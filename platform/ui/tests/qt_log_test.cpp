// Qt's messages reach the "ui" log, and nothing is written while it is off.
#include "platform/ui/qt_log.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QtGlobal>

#include "platform/base/tests/log_capture.h"

namespace {
Q_LOGGING_CATEGORY(testCategory, "morvane.test")

TEST(QtLog, QtMessagesGoToTheUiLog) {
  platform::ui::RouteQtMessages();
  {
    LogCapture quiet("media");
    qWarning("not shown");
    EXPECT_EQ(quiet.Text(), "");
  }
  LogCapture capture("ui");
  qWarning("widget %d has no parent", 7);
  qCCritical(testCategory, "a critical one");
  EXPECT_EQ(capture.Text(),
            "morvane[ui] warning: qt: widget 7 has no parent\n"
            "morvane[ui] error: qt morvane.test: a critical one\n");
}

}  // namespace
