// Running the Qt event loop in tests: posted messages, timers and deferred deletions.
#pragma once

#include <chrono>
#include <functional>

namespace test_support {
// Runs the event loop for `duration` (0: only what is pending now, deferred deletions too).
void PumpEvents(std::chrono::milliseconds duration = std::chrono::milliseconds(0));
// Runs the event loop until `condition` holds or `timeout` passes. True when it held.
bool WaitUntilPumped(const std::function<bool()>& condition,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
}  // namespace test_support
