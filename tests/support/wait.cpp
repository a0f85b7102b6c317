/*
 * Polls a condition until it holds or a steady-clock deadline passes, either pumping the caller's
 * hook or sleeping between checks.
 */
#include "tests/support/wait.h"

#include <thread>

namespace test_support {
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               const std::function<void()>& between) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    // One last check at the deadline counts a condition that turned true during the final sleep or
    // pump.
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    if (between) between();
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
}  // namespace test_support
