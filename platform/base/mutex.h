// std::mutex with lock annotations, so clang checks the fields it guards.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/base/thread_annotations.h"

namespace platform {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds a Mutex for its scope. The waits hand it to a condition variable, which releases it while
// waiting and holds it again on return.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // False when the time-out passed.
  template <class Rep, class Period>
  bool WaitFor(std::condition_variable& cv, const std::chrono::duration<Rep, Period>& timeout) {
    return cv.wait_for(lock_, timeout) == std::cv_status::no_timeout;
  }
  // The predicate runs with the lock held: give the lambda REQUIRES(<the mutex>).
  template <class Ready>
  void Wait(std::condition_variable& cv, Ready ready) NO_THREAD_SAFETY_ANALYSIS {
    cv.wait(lock_, ready);
  }
  // False when the time-out passed without the predicate holding.
  template <class Rep, class Period, class Ready>
  bool WaitFor(std::condition_variable& cv, const std::chrono::duration<Rep, Period>& timeout,
               Ready ready) NO_THREAD_SAFETY_ANALYSIS {
    return cv.wait_for(lock_, timeout, ready);
  }
  template <class Clock, class Duration, class Ready>
  bool WaitUntil(std::condition_variable& cv, const std::chrono::time_point<Clock, Duration>& deadline,
                 Ready ready) NO_THREAD_SAFETY_ANALYSIS {
    return cv.wait_until(lock_, deadline, ready);
  }
  // For a stretch that must run without the lock (a callback).
  void Unlock() RELEASE() { lock_.unlock(); }
  void Lock() ACQUIRE() { lock_.lock(); }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace platform
