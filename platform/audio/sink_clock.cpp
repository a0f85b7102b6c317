/*
 * Supplies the clock that device-less sinks run on. The real clock uses monotonic time, and its
 * sleeps may share other threads' wake-ups. The virtual clock keeps its time under its own mutex.
 * A process-wide clock set by tests takes precedence over the environment and the shared real
 * clock.
 */
#include "platform/audio/sink_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/shared_wakeups.h"

namespace platform::audio {
namespace {
class RealSinkClock final : public SinkClock {
 public:
  std::uint64_t NowMs() override { return platform::MonotonicMilliseconds(); }
  void Sleep(int ms, int lateMs) override {
    platform::SleepSharing(std::chrono::milliseconds(std::max(ms, 0)), std::chrono::milliseconds(std::max(lateMs, 0)));
  }
};

std::mutex g_mutex;
std::shared_ptr<SinkClock> g_clock;
}  // namespace

std::uint64_t VirtualSinkClock::NowMs() {
  platform::MutexLock lock(mutex_);
  return now_;
}

void VirtualSinkClock::Sleep(int ms, int /*lateMs: the test's time moves only when it says*/) {
  if (ms <= 0) return;
  platform::MutexLock lock(mutex_);
  if (mode_ == Mode::FreeRunning) {
    // Free-running: the sleep's length passes at once, without waiting.
    now_ += static_cast<std::uint64_t>(ms);
    return;
  }
  const std::uint64_t start = now_;
  // Manual: waits until Advance moves the time or ms of real time passes, whichever comes first.
  lock.WaitFor(moved_, std::chrono::milliseconds(ms), [&]() REQUIRES(mutex_) { return now_ != start; });
}

void VirtualSinkClock::Advance(std::uint64_t ms) {
  {
    platform::MutexLock lock(mutex_);
    now_ += ms;
  }
  // Notified after the lock is released, so woken sleepers can take it at once.
  moved_.notify_all();
}

void SetSinkClock(std::shared_ptr<SinkClock> clock) {
  std::lock_guard lock(g_mutex);
  g_clock = std::move(clock);
}

std::shared_ptr<SinkClock> CurrentSinkClock() {
  {
    std::lock_guard lock(g_mutex);
    if (g_clock) return g_clock;
  }
  const char* mode = std::getenv("MORVANE_AUDIO_CLOCK");
  if (mode && std::string_view(mode) == "virtual")
    return std::make_shared<VirtualSinkClock>(VirtualSinkClock::Mode::FreeRunning);
  static const auto real = std::make_shared<RealSinkClock>();
  return real;
}

}  // namespace platform::audio
