// Waiting for a condition without fixed sleeps.
#pragma once

#include <chrono>
#include <functional>

namespace test_support {
// Checks `condition` until it holds or `timeout` passes; `between` runs between checks (for
// example an event-loop pump; without one the caller's thread sleeps 2 ms). True when it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               const std::function<void()>& between = {});
}  // namespace test_support
