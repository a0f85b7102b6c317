// Timed waits that may end a little late share their wake-ups.
//
// A thread woken by its own timer costs far more CPU than one woken by another thread (on the
// virtual machines we measure on about 0.3 ms against 0.05 ms: the timer finds the processor
// idle). Waits whose moment may slip a little (a sound output's refill, a spectrum row) are
// therefore registered with the process: a thread that its own time-out wakes also wakes every
// other registered wait whose time has come, and their timers never fire. Each wait still has
// a timer of its own, at its latest moment, so none depends on another thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>

#include "platform/base/mutex.h"
#include "platform/base/sync.h"

namespace platform {

using WakeClock = std::chrono::steady_clock;

// One registered wait, for its life. `cv` is notified (without its mutex) when another
// thread's own time-out comes at or after `due`.
class SharedWake {
 public:
  SharedWake(std::condition_variable& cv, WakeClock::time_point due);
  ~SharedWake();
  SharedWake(const SharedWake&) = delete;
  SharedWake& operator=(const SharedWake&) = delete;

  // Another thread's wake-up reached this wait (at or after its due time).
  bool Reached() const { return reached_.load(std::memory_order_acquire); }

 private:
  friend void ShareWakeUp(WakeClock::time_point now);
  std::condition_variable* cv_;
  WakeClock::time_point due_;
  std::atomic<bool> reached_{false};
};

// Wakes every registered wait whose due time is not after `now`. Called by a thread that its
// own time-out woke.
void ShareWakeUp(WakeClock::time_point now);

// Waits on `cv` with `lock` until ready() holds, or until a moment between `due` and
// `due + late`: the first shared wake-up at or after `due`, else the wait's own time-out at
// `due + late`, which it then shares. Returns ready().
template <class Ready>
bool WaitSharing(MutexLock& lock, std::condition_variable& cv, WakeClock::time_point due, WakeClock::duration late,
                 Ready ready) NO_THREAD_SAFETY_ANALYSIS {
  if (ready()) return true;
  bool reached = false;
  {
    SharedWake wake(cv, due);
    lock.WaitUntil(cv, due + late, [&]() NO_THREAD_SAFETY_ANALYSIS { return ready() || wake.Reached(); });
    reached = wake.Reached();
  }
  if (ready()) return true;
  if (!reached) {
    const WakeClock::time_point now = WakeClock::now();
    if (now >= due + late) ShareWakeUp(now);
  }
  return false;
}

// Sleeps for `length`, ending up to `late` later when no other wait's wake-up comes first.
void SleepSharing(WakeClock::duration length, WakeClock::duration late);

// An auto-reset event whose timed waits may end up to `lateMs` late, sharing wake-ups.
class SharingEvent {
 public:
  void Set();
  // WAIT_OBJECT_0 when set within the time-out (INFINITE: no time-out), WAIT_TIMEOUT otherwise.
  DWORD Wait(DWORD timeoutMs, DWORD lateMs);

 private:
  Mutex mutex_;
  std::condition_variable cv_;
  bool set_ GUARDED_BY(mutex_) = false;
};

}  // namespace platform
