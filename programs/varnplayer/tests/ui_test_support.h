// Helpers of the window tests: pumping the event loop and an owner window that records what
// the video window sends it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace varnplayer_test {

inline void PumpUntil(const std::function<bool()>& done, int ms = 2000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline void Pump(int ms = 50) {
  PumpUntil([] { return false; }, ms);
}

class OwnerWindow : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      received.push_back("command " + std::to_string(wParam));
    } else if (message == WM_CLOSE) {
      received.push_back("close");
      return 0;
    } else if (message >= 1500 && message < 1600) {
      received.push_back("message " + std::to_string(message) + " " + std::to_string(wParam));
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::string> received;
};

}  // namespace varnplayer_test
