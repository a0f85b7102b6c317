/*
 * Keeps one replaceable tick source behind a mutex. MonotonicMilliseconds copies the shared_ptr
 * under the lock and calls it outside, so replacing the source mid-call cannot free a function
 * still running.
 */
#include "platform/base/clock.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace platform {
namespace {
std::mutex g_sourceMutex;
std::shared_ptr<const TickSource> g_source;  // null: the steady clock

std::uint64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

void SetTickSource(TickSource source) {
  std::lock_guard lock(g_sourceMutex);
  g_source = source ? std::make_shared<const TickSource>(std::move(source)) : nullptr;
}

std::uint64_t MonotonicMilliseconds() {
  std::shared_ptr<const TickSource> source;
  {
    std::lock_guard lock(g_sourceMutex);
    source = g_source;
  }
  return source ? (*source)() : SteadyMilliseconds();
}
}  // namespace platform

// Truncating to 32 bits wraps about every 49.7 days, like the Win32 functions.
DWORD timeGetTime() { return static_cast<DWORD>(platform::MonotonicMilliseconds()); }
DWORD GetTickCount() { return static_cast<DWORD>(platform::MonotonicMilliseconds()); }
