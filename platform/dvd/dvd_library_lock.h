// Serialises the calls into libdvdnav and tells when one of them will not come back. The
// library can spin inside a single call for ever (a disc whose commands keep jumping without
// playing a cell): a holder that has used `stuckCpu` of processor time since it took the lock
// counts as stuck. From then on the lock is never handed out again, so no caller waits for the
// stuck thread; that thread is moved to the idle scheduling class. Time a holder spends
// waiting for the drive does not count.
#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/base/thread_annotations.h"

namespace platform::dvd {

class CAPABILITY("mutex") DvdLibraryLock {
 public:
  static constexpr std::chrono::milliseconds kStuckCpu{2000};

  explicit DvdLibraryLock(std::chrono::nanoseconds stuckCpu = kStuckCpu) : stuckCpu_(stuckCpu) {}
  DvdLibraryLock(const DvdLibraryLock&) = delete;
  DvdLibraryLock& operator=(const DvdLibraryLock&) = delete;

  // Waits while the holder works; false (at once) when a holder is or was stuck.
  bool Acquire() TRY_ACQUIRE(true);
  void Release() RELEASE();
  // True when a holder is or was stuck.
  bool Stuck();

 private:
  bool HolderStuckLocked();

  const std::chrono::nanoseconds stuckCpu_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  pthread_t holder_{};
  clockid_t holderClock_{};
  std::int64_t holderCpuAtStart_ = 0;  // ns
  std::atomic<bool> stuck_{false};
};

// Holds a DvdLibraryLock for its scope when Acquire succeeded (its users tell the lock
// analysis themselves: it cannot follow a hold that may fail).
class DvdLibraryHold {
 public:
  explicit DvdLibraryHold(DvdLibraryLock& lock) NO_THREAD_SAFETY_ANALYSIS : lock_(lock), held_(lock.Acquire()) {}
  ~DvdLibraryHold() NO_THREAD_SAFETY_ANALYSIS {
    if (held_) lock_.Release();
  }
  DvdLibraryHold(const DvdLibraryHold&) = delete;
  DvdLibraryHold& operator=(const DvdLibraryHold&) = delete;
  explicit operator bool() const { return held_; }

 private:
  DvdLibraryLock& lock_;
  const bool held_;
};

}  // namespace platform::dvd
