#include "platform/base/shared_wakeups.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// The registered waits of the process. Its lock is the innermost of all: waiters take it while
// holding their own mutex, and nothing is called under it but notifications.
class WakeupRegistry {
 public:
  void Add(SharedWake* wake) {
    MutexLock lock(mutex_);
    waits_.push_back(wake);
  }
  void Remove(SharedWake* wake) {
    MutexLock lock(mutex_);
    waits_.erase(std::remove(waits_.begin(), waits_.end(), wake), waits_.end());
  }
  template <class Visit>
  void ForEach(Visit visit) {
    MutexLock lock(mutex_);
    for (SharedWake* wake : waits_) visit(*wake);
  }

 private:
  Mutex mutex_;
  std::vector<SharedWake*> waits_ GUARDED_BY(mutex_);
};

WakeupRegistry& Waits() {
  static WakeupRegistry registry;
  return registry;
}

}  // namespace

SharedWake::SharedWake(std::condition_variable& cv, WakeClock::time_point due) : cv_(&cv), due_(due) {
  Waits().Add(this);
}

SharedWake::~SharedWake() { Waits().Remove(this); }

void ShareWakeUp(WakeClock::time_point now) {
  Waits().ForEach([now](SharedWake& wake) {
    if (wake.due_ > now || wake.Reached()) return;
    wake.reached_.store(true, std::memory_order_release);
    // Without the waiter's mutex: a notification lost in a race only leaves that wait to its
    // own time-out.
    wake.cv_->notify_all();
  });
}

void SleepSharing(WakeClock::duration length, WakeClock::duration late) {
  Mutex mutex;
  std::condition_variable cv;
  MutexLock lock(mutex);
  WaitSharing(lock, cv, WakeClock::now() + length, late, [] { return false; });
}

void SharingEvent::Set() {
  {
    MutexLock lock(mutex_);
    set_ = true;
  }
  cv_.notify_one();
}

DWORD SharingEvent::Wait(DWORD timeoutMs, DWORD lateMs) {
  MutexLock lock(mutex_);
  const auto isSet = [this]() REQUIRES(mutex_) { return set_; };
  if (timeoutMs == INFINITE) {
    lock.Wait(cv_, isSet);
  } else if (!WaitSharing(lock, cv_, WakeClock::now() + std::chrono::milliseconds(timeoutMs),
                          std::chrono::milliseconds(lateMs), isSet)) {
    return WAIT_TIMEOUT;
  }
  set_ = false;
  return WAIT_OBJECT_0;
}

}  // namespace platform
