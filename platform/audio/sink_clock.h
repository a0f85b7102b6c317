// The clock of the device-less sinks (null and wav:). Programs run on the real monotonic
// clock; tests give the sinks a virtual one so playback logic costs no real time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/base/mutex.h"

namespace platform::audio {

class SinkClock {
 public:
  virtual ~SinkClock() = default;
  virtual std::uint64_t NowMs() = 0;
  // Lets up to `ms` of this clock's time pass (or returns early when it moved on); the real
  // clock may let up to `lateMs` more pass, sharing another thread's wake-up.
  virtual void Sleep(int ms, int lateMs) = 0;
};

// Time that moves only when told. Manual: the test calls Advance; a sleeping sink wakes
// when it does (or after `ms` of real time, so nothing hangs). FreeRunning: every Sleep
// moves the clock by its length at once, so playback runs as fast as it is fed.
class VirtualSinkClock final : public SinkClock {
 public:
  enum class Mode { Manual, FreeRunning };
  explicit VirtualSinkClock(Mode mode) : mode_(mode) {}

  std::uint64_t NowMs() override;
  void Sleep(int ms, int lateMs) override;
  void Advance(std::uint64_t ms);

 private:
  const Mode mode_;
  platform::Mutex mutex_;
  std::condition_variable moved_;
  std::uint64_t now_ GUARDED_BY(mutex_) = 0;
};

// The clock for null and wav: sinks opened from now on; null puts the real clock back. With
// none set, $MORVANE_AUDIO_CLOCK=virtual gives each sink a free-running virtual clock (for
// test programs started as child processes).
void SetSinkClock(std::shared_ptr<SinkClock> clock);
std::shared_ptr<SinkClock> CurrentSinkClock();

}  // namespace platform::audio
