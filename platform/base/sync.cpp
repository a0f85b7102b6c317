/*
 * Implements the Win32-style event, semaphore and recursive mutex on a platform mutex and
 * condition variable, and keeps a per-thread count of the CCritSec and CMutex locks held. Timed
 * waits on events and semaphores go through one helper that turns INFINITE into an untimed wait.
 * Set and Release change state under the lock and notify only after dropping it.
 */
#include "platform/base/sync.h"

namespace {
// Thread-local, so each thread counts only its own locks; it is not guarded by any mutex.
thread_local int t_locksHeld = 0;

template <typename Predicate>
bool WaitFor(std::condition_variable& cv, platform::MutexLock& lock, DWORD timeoutMs,
             Predicate ready) {
  // An untimed wait returns only once ready() holds, so reporting true here is exact.
  if (timeoutMs == INFINITE) {
    lock.Wait(cv, ready);
    return true;
  }
  return lock.WaitFor(cv, std::chrono::milliseconds(timeoutMs), ready);
}
}  // namespace

void CEvent::Set() {
  {
    platform::MutexLock lock(mutex_);
    set_ = true;
  }
  // A manual-reset event stays set, so every waiter may pass; an auto-reset one lets just one
  // waiter consume it.
  if (manualReset_)
    cv_.notify_all();
  else
    cv_.notify_one();
}

void CEvent::Reset() {
  platform::MutexLock lock(mutex_);
  set_ = false;
}

DWORD CEvent::Wait(DWORD timeoutMs) {
  platform::MutexLock lock(mutex_);
  if (!WaitFor(cv_, lock, timeoutMs, [this]() REQUIRES(mutex_) { return set_; })) return WAIT_TIMEOUT;
  // Clearing here makes each Set release one Wait: a second Wait(0) then times out.
  if (!manualReset_) set_ = false;
  return WAIT_OBJECT_0;
}

bool CSemaphore::Release(LONG count, LONG* previous) {
  {
    platform::MutexLock lock(mutex_);
    // Comparing against maximum_ - count avoids overflowing count_ + count; with count_ 1 and
    // maximum 1, releasing 1 gives 1 > 0 and is refused, leaving the count unchanged.
    if (count <= 0 || count_ > maximum_ - count) return false;
    if (previous) *previous = count_;
    count_ += count;
  }
  // Releasing several units may satisfy several waiters, so all are woken to recheck.
  cv_.notify_all();
  return true;
}

DWORD CSemaphore::Wait(DWORD timeoutMs) {
  platform::MutexLock lock(mutex_);
  if (!WaitFor(cv_, lock, timeoutMs, [this]() REQUIRES(mutex_) { return count_ > 0; })) return WAIT_TIMEOUT;
  --count_;
  return WAIT_OBJECT_0;
}

namespace platform {
int LocksHeldByThisThread() { return t_locksHeld; }
void NoteLockTaken() { ++t_locksHeld; }
void NoteLockReleased() { --t_locksHeld; }
}  // namespace platform

DWORD CMutex::Wait(DWORD timeoutMs) {
  if (timeoutMs == INFINITE) {
    mutex_.lock();
  } else if (!mutex_.try_lock_for(std::chrono::milliseconds(timeoutMs))) {
    return WAIT_TIMEOUT;
  }
  // Counted only once the lock is really held; each recursive Wait counts again.
  platform::NoteLockTaken();
  return WAIT_OBJECT_0;
}

void CMutex::Release() {
  // Lowered before unlocking so the count never claims a lock this thread no longer holds.
  platform::NoteLockReleased();
  mutex_.unlock();
}
