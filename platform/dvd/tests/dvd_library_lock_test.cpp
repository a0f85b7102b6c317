// The lock that tells when its holder does not come back from a library call: a holder using
// the processor for the whole limit is stuck, one that waits (a slow drive) is not.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/thread_annotations.h"
#include "platform/dvd/dvd_library_lock.h"

namespace {
using platform::dvd::DvdLibraryLock;
using namespace std::chrono_literals;

constexpr auto kLimit = 200ms;  // of processor time

// The lock analysis follows a lock within one function: it cannot see a lock taken by one
// thread and let go by another.
bool AcquireAndKeep(DvdLibraryLock& lock) NO_THREAD_SAFETY_ANALYSIS { return lock.Acquire(); }
void ReleaseForItsHolder(DvdLibraryLock& lock) NO_THREAD_SAFETY_ANALYSIS { lock.Release(); }

TEST(DvdLibraryLock, HolderThatWaitsIsWaitedFor) {
  DvdLibraryLock lock(kLimit);
  std::mutex m;
  std::condition_variable cv;
  bool holding = false, release = false;
  std::thread holder([&] {
    if (!lock.Acquire()) {
      ADD_FAILURE() << "the holder had no lock";
      return;
    }
    {
      std::unique_lock l(m);
      holding = true;
      cv.notify_all();
      // Waits far longer than the limit without using the processor, until let go.
      cv.wait_for(l, 30s, [&] { return release; });
    }
    lock.Release();
  });
  {
    std::unique_lock l(m);
    cv.wait(l, [&] { return holding; });
  }
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    if (lock.Acquire()) {
      acquired = true;
      lock.Release();
    }
  });
  // While the holder waits for longer than the limit, it is not stuck and the waiter waits.
  std::this_thread::sleep_for(3 * kLimit);
  EXPECT_FALSE(lock.Stuck());
  EXPECT_FALSE(acquired);
  {
    std::lock_guard l(m);
    release = true;
  }
  cv.notify_all();
  holder.join();
  waiter.join();
  EXPECT_TRUE(acquired) << "the waiter had the lock once it was released";
  EXPECT_FALSE(lock.Stuck());
}

TEST(DvdLibraryLock, HolderThatSpinsIsStuckAndNobodyWaitsForIt) {
  DvdLibraryLock lock(kLimit);
  std::atomic<bool> holding{false}, stop{false};
  std::thread spinner([&] {
    ASSERT_TRUE(AcquireAndKeep(lock));
    holding = true;
    while (!stop) {
    }
  });
  while (!holding) std::this_thread::yield();
  EXPECT_FALSE(lock.Acquire()) << "gives up once the holder has spun for the limit";
  EXPECT_TRUE(lock.Stuck());
  EXPECT_FALSE(lock.Acquire()) << "and at once from then on";
  stop = true;
  spinner.join();
  ReleaseForItsHolder(lock);
  EXPECT_FALSE(lock.Acquire()) << "a lock once stuck stays so";
}

}  // namespace
