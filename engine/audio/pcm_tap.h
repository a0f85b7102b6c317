// CPcmTap: cuts analysis windows out of the PCM being played, turns each into a row of
// spectrum bars at once, and delivers the row to the client's callback on a thread of its
// own when the moment its samples are heard has come; or, paced by the client, leaves the rows
// for the client to take on its own thread at those moments (one thread's wake-up a row less).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "engine/interface/player_types.h"
#include "platform/base/shared_wakeups.h"
#include "platform/base/sync.h"
#include "platform/base/win_types.h"

class CPcmTap {
 public:
  CPcmTap();
  ~CPcmTap();
  CPcmTap(const CPcmTap&) = delete;
  CPcmTap& operator=(const CPcmTap&) = delete;

  // Stores the format and the request, sizes the window, then resets. Returns 1; 0 (and the
  // tap stays off) when the PCM format is not 1-2 channels of 1-2 byte samples.
  // The callback runs on the tap's thread without any lock held, so it may call Configure.
  // A call already under way when Configure returns still finishes with the old callback
  // and user; after the tap is destroyed no call runs.
  int Configure(int rate, int bytesPerSample, int channels, int windowMs, int intervalMs, int kind, int barCount,
                int maxHeight, SpectrumCallback callback, void* user);
  // Hands over PCM whose first byte is heard at playTime (timeGetTime scale).
  void Feed(DWORD playTime, const void* pcm, std::size_t length);
  // Drops every pending row and the partly filled window.
  void Reset();

  // Paced by the client (`waiting` not null): rows are no longer delivered by the tap's thread
  // but wait for TakeDue; `waiting(user)` is called on the tap's thread, without the lock, when
  // a row starts waiting while none did. At most kMaxPacedRows wait (the oldest goes). Null
  // returns to the tap's own delivery. Configure and Reset leave the pacing as it is.
  void Pace(SpectrumRowsWaiting waiting, void* user);
  // Calls the callback, on the calling thread and without the lock, with every waiting row whose
  // moment has come by `now`, in order. Returns the milliseconds until the next waiting row's
  // moment, or -1 when none waits. Shares the caller's wake-up with the process's slack waits
  // due by then (see platform/base/shared_wakeups.h).
  std::int32_t TakeDue(DWORD now);
  static constexpr std::size_t kMaxPacedRows = 64;

  std::uint32_t WindowBytes() const;
  std::uint32_t StepBytes() const;
  std::size_t PendingRows() const;

 private:
  struct SpectrumBlock {
    DWORD playTime = 0;
    std::vector<std::uint8_t> bars;
  };
  // What one call of the client's callback needs, copied under the lock.
  struct Delivery {
    SpectrumCallback callback = nullptr;
    void* user = nullptr;
    std::uint8_t kind = 0;
    std::uint8_t barCount = 0;
    std::uint8_t maxHeight = 0;
  };

  void ResetLocked() REQUIRES(lock_);
  std::unique_ptr<SpectrumBlock> NewBlockLocked(DWORD playTime) const REQUIRES(lock_);
  // Analyses the window buffer into the block and queues it; a failed analysis is dropped.
  void CompleteLocked(std::unique_ptr<SpectrumBlock> block) REQUIRES(lock_);
  void DeliveryThread();

  mutable CCritSec lock_;
  platform::SharingEvent wake_;
  std::atomic<bool> exit_{false};

  int rate_ GUARDED_BY(lock_) = 0;
  int bytesPerSample_ GUARDED_BY(lock_) = 2;
  int channels_ GUARDED_BY(lock_) = 2;
  int windowMs_ GUARDED_BY(lock_) = 0;
  int intervalMs_ GUARDED_BY(lock_) = 1;
  std::uint8_t kind_ GUARDED_BY(lock_) = 1;
  std::uint8_t barCount_ GUARDED_BY(lock_) = 0;
  std::uint8_t maxHeight_ GUARDED_BY(lock_) = 0;
  SpectrumCallback callback_ GUARDED_BY(lock_) = nullptr;
  void* user_ GUARDED_BY(lock_) = nullptr;
  SpectrumRowsWaiting waiting_ GUARDED_BY(lock_) = nullptr;
  void* waitingUser_ GUARDED_BY(lock_) = nullptr;
  bool rowsNoticed_ GUARDED_BY(lock_) = false;  // the client was told of the rows now waiting

  std::uint32_t windowBytes_ GUARDED_BY(lock_) = 0;
  std::uint32_t stepBytes_ GUARDED_BY(lock_) = 0;
  std::vector<std::uint8_t> window_ GUARDED_BY(lock_);
  std::size_t fill_ GUARDED_BY(lock_) = 0;
  std::unique_ptr<SpectrumBlock> filling_ GUARDED_BY(lock_);
  std::uint64_t skip_ GUARDED_BY(lock_) = 0;
  std::deque<std::unique_ptr<SpectrumBlock>> pending_ GUARDED_BY(lock_);
  std::unique_ptr<SpectrumBlock> waitingFor_ GUARDED_BY(lock_);

  std::thread thread_;
};
