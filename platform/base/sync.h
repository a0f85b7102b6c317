// Synchronisation objects with Win32 semantics for code that waits with time-outs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/base/mutex.h"
#include "platform/base/thread_annotations.h"
#include "platform/base/win_types.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;

// Manual- or auto-reset event.
class CEvent {
 public:
  explicit CEvent(bool manualReset = false, bool initiallySet = false)
      : manualReset_(manualReset), set_(initiallySet) {}
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  void Set();
  void Reset();
  // WAIT_OBJECT_0 when signalled within the time-out, WAIT_TIMEOUT otherwise.
  DWORD Wait(DWORD timeoutMs = INFINITE);

 private:
  const bool manualReset_;
  mutable platform::Mutex mutex_;
  std::condition_variable cv_;
  bool set_ GUARDED_BY(mutex_);
};

// Counting semaphore with a maximum.
class CSemaphore {
 public:
  CSemaphore(LONG initial, LONG maximum) : count_(initial), maximum_(maximum) {}
  CSemaphore(const CSemaphore&) = delete;
  CSemaphore& operator=(const CSemaphore&) = delete;

  // False (and no change) when the release would pass the maximum.
  bool Release(LONG count = 1, LONG* previous = nullptr);
  DWORD Wait(DWORD timeoutMs = INFINITE);

 private:
  platform::Mutex mutex_;
  std::condition_variable cv_;
  LONG count_ GUARDED_BY(mutex_);
  const LONG maximum_;
};

namespace platform {
// How many CCritSec and CMutex locks the calling thread holds. A thread that holds one must
// not wait for another thread's event loop (a cross-thread SendMessage refuses).
int LocksHeldByThisThread();
void NoteLockTaken();
void NoteLockReleased();
}  // namespace platform

// Recursive mutex that can be waited for with a time-out (a Win32 mutex within a process).
class CMutex {
 public:
  CMutex() = default;
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;
  DWORD Wait(DWORD timeoutMs = INFINITE);
  void Release();

 private:
  std::recursive_timed_mutex mutex_;
};

// Recursive critical section.
class CAPABILITY("mutex") CCritSec {
 public:
  CCritSec() = default;
  CCritSec(const CCritSec&) = delete;
  CCritSec& operator=(const CCritSec&) = delete;
  void Lock() ACQUIRE() {
    mutex_.lock();
    platform::NoteLockTaken();
  }
  void Unlock() RELEASE() {
    platform::NoteLockReleased();
    mutex_.unlock();
  }
  bool TryLock() TRY_ACQUIRE(true) {
    if (!mutex_.try_lock()) return false;
    platform::NoteLockTaken();
    return true;
  }
  // BasicLockable, for std::lock_guard / std::scoped_lock.
  void lock() ACQUIRE() { Lock(); }
  void unlock() RELEASE() { Unlock(); }

 private:
  std::recursive_mutex mutex_;
};

class SCOPED_CAPABILITY CAutoLock {
 public:
  explicit CAutoLock(CCritSec* cs) ACQUIRE(cs) : cs_(cs) { cs_->Lock(); }
  ~CAutoLock() RELEASE() { cs_->Unlock(); }
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;

 private:
  CCritSec* cs_;
};
