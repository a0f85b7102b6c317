#include "platform/dvd/dvd_library_lock.h"

#include <sched.h>
#include <time.h>

#include "platform/base/log.h"

namespace platform::dvd {
namespace {

std::int64_t CpuNanoseconds(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return 0;
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

bool DvdLibraryLock::Acquire() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stuck_) return false;
    if (!held_) break;
    if (HolderStuckLocked()) return false;
    // The holder's processor time is looked at again now and then: a stuck holder never
    // releases the lock to wake this wait.
    released_.wait_for(lock, std::chrono::milliseconds(50));
  }
  held_ = true;
  holder_ = pthread_self();
  if (pthread_getcpuclockid(holder_, &holderClock_) != 0) holderClock_ = CLOCK_THREAD_CPUTIME_ID;
  holderCpuAtStart_ = CpuNanoseconds(holderClock_);
  return true;
}

void DvdLibraryLock::Release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  released_.notify_all();
}

bool DvdLibraryLock::Stuck() {
  std::lock_guard lock(mutex_);
  return stuck_ || HolderStuckLocked();
}

// The holder cannot leave (it needs mutex_ to release), so its clock is valid here.
bool DvdLibraryLock::HolderStuckLocked() {
  if (!held_ || pthread_equal(holder_, pthread_self())) return false;
  if (CpuNanoseconds(holderClock_) - holderCpuAtStart_ < stuckCpu_.count()) return false;
  stuck_ = true;
  MORVANE_LOG(disc, Error, "DVD navigator: a call into the navigation library does not come back (the disc's commands loop)");
  const sched_param idle{};
  pthread_setschedparam(holder_, SCHED_IDLE, &idle);
  return true;
}

}  // namespace platform::dvd
