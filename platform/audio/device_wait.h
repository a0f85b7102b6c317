// How long a wave output's thread sleeps while sound is queued, and how much later than that
// it may wake, so that its sleeps can ride on another thread's wake-up (see shared_wakeups.h).
#pragma once

#include <cstdint>
#include <optional>

namespace platform::audio {

struct DeviceWaitState {
  std::uint32_t rate = 0;                   // frames a second
  std::uint64_t played = 0;                 // frames heard since open or reset
  std::uint64_t written = 0;                // frames handed to the back end
  std::optional<std::uint64_t> oldestEnd;   // frame count at which the oldest buffer in flight is heard
  std::uint64_t waitingFrames = 0;          // frames queued and not yet handed to the back end
};

struct DeviceWait {
  int ms = 0;      // sleep at least this long (1 to 100)...
  int lateMs = 0;  // ...and at most this much longer
};

// Wakes for the oldest buffer's done report, which may come up to half of the sound queued
// behind it late (at most 50 ms: a writer still has that half to fill the queue again), and,
// while sound waits to be handed over, for the refill, due when the back end is down to 130 ms
// and at the latest at 80 ms. Both windows are at least as long as the spectrum's 50 ms rows,
// so while rows come the output wakes with them instead of on its own timer.
DeviceWait PlanDeviceWait(const DeviceWaitState& state);

}  // namespace platform::audio
