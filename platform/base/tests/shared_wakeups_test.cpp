#include "platform/base/shared_wakeups.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>


namespace {
using namespace std::chrono_literals;

// Another thread that keeps waking on its own short time-outs until told to stop.
class TickingThread {
 public:
  explicit TickingThread(std::chrono::milliseconds tick)
      : thread_([this, tick] {
          while (!stop_.load()) platform::SleepSharing(tick, 0ms);
        }) {}
  ~TickingThread() {
    stop_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(SharedWakeups, ALateWaitEndsAtAnotherThreadsWakeUpButNeverBeforeItsTime) {
  TickingThread ticks(20ms);
  platform::Mutex mutex;
  std::condition_variable cv;
  platform::MutexLock lock(mutex);
  const auto start = platform::WakeClock::now();
  // Its own time-out is a minute away: only a shared wake-up ends it in time.
  const bool ready = platform::WaitSharing(lock, cv, start + 300ms, 60s, [] { return false; });
  const auto waited = platform::WakeClock::now() - start;
  EXPECT_FALSE(ready);
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 30s);
}

TEST(SharedWakeups, ALoneWaitEndsOnItsOwnAndWakesTheOthersThatAreDue) {
  platform::Mutex mutex;
  std::condition_variable cv;
  std::atomic<bool> otherDone{false};
  std::thread other([&] {
    platform::MutexLock lock(mutex);
    platform::WaitSharing(lock, cv, platform::WakeClock::now(), 60s, [] { return false; });
    otherDone.store(true);
  });
  // The other wait is due at once but late by a minute: this sleep's own time-out, once it
  // has passed, ends it. Repeated, since the other thread may register after a first sleep.
  const auto start = platform::WakeClock::now();
  while (!otherDone.load() && platform::WakeClock::now() - start < 30s) platform::SleepSharing(10ms, 0ms);
  EXPECT_TRUE(otherDone.load());
  other.join();
}

TEST(SharedWakeups, AnEventWaitWithSlackStillEndsWhenSetOrTimedOut) {
  platform::SharingEvent event;
  EXPECT_EQ(event.Wait(10, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  std::thread setter([&] { event.Set(); });
  EXPECT_EQ(event.Wait(60'000, 20), static_cast<DWORD>(WAIT_OBJECT_0));
  setter.join();
  EXPECT_EQ(event.Wait(0, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // auto-reset: the wait took it
  event.Set();
  EXPECT_EQ(event.Wait(INFINITE, 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
