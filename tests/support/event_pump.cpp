/*
 * Runs the Qt event loop from a test: PumpEvents runs it for a set time, then flushes pending
 * events and deferred deletes; WaitUntilPumped hands WaitUntil a step that runs the loop for 2 ms.
 */
#include "tests/support/event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "tests/support/wait.h"

namespace test_support {
namespace {
void RunLoopFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}
}  // namespace

void PumpEvents(std::chrono::milliseconds duration) {
  if (duration.count() > 0) RunLoopFor(static_cast<int>(duration.count()));
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WaitUntilPumped(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  return WaitUntil(condition, timeout, [] { RunLoopFor(2); });
}
}  // namespace test_support
