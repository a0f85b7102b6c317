#include "platform/audio/device_wait.h"

#include <gtest/gtest.h>

namespace {

using platform::audio::DeviceWait;
using platform::audio::DeviceWaitState;
using platform::audio::PlanDeviceWait;

constexpr std::uint32_t kRate = 1000;  // a frame a millisecond, so frames read as ms
constexpr std::uint64_t kPlayed = 5000;

struct Case {
  const char* what;
  DeviceWaitState state;
  int ms, lateMs;
};

TEST(PlanDeviceWait, SleepsUntilTheFirstMomentAndMaySlipAsFarAsTheQueueAllows) {
  const Case cases[] = {
      // Four 100 ms buffers, 200 ms in the back end: the done report may ride on a wake-up up
      // to 50 ms later, before the refill must come.
      {"steady playback", {kRate, kPlayed, kPlayed + 200, kPlayed + 30, 220}, 30, 50},
      // Little behind the oldest buffer: its writer gets the report within half of it.
      {"short buffers", {kRate, kPlayed, kPlayed + 40, kPlayed + 20, 0}, 20, 10},
      {"nothing behind", {kRate, kPlayed, kPlayed + 20, kPlayed + 20, 0}, 20, 0},
      // Refill from 130 ms left, at the latest at 80 ms.
      {"refill only", {kRate, kPlayed, kPlayed + 200, std::nullopt, 300}, 70, 50},
      {"refill before the done report", {kRate, kPlayed, kPlayed + 190, kPlayed + 150, 300}, 60, 50},
      {"small back end", {kRate, kPlayed, kPlayed + 120, std::nullopt, 300}, 20, 20},
      {"back end nearly empty", {kRate, kPlayed, kPlayed + 50, std::nullopt, 300}, 1, 0},
      {"done report far ahead", {kRate, kPlayed, kPlayed + 300, kPlayed + 300, 0}, 100, 20},
      {"unknown rate", {0, 0, 0, std::nullopt, 0}, 100, 20},
  };
  for (const Case& c : cases) {
    const DeviceWait wait = PlanDeviceWait(c.state);
    EXPECT_EQ(wait.ms, c.ms) << c.what;
    EXPECT_EQ(wait.lateMs, c.lateMs) << c.what;
  }
}

TEST(PlanDeviceWait, AtTheCardsRateTheRefillNeverComesBelow80MsLeft) {
  // 44.1 kHz, 200 ms in the back end: whatever the slip, the wake-up comes with 80 ms left.
  const std::uint64_t played = 441000;
  const DeviceWait wait = PlanDeviceWait({44100, played, played + 8820, std::nullopt, 4608});
  EXPECT_EQ(wait.ms + wait.lateMs, 120);
  EXPECT_EQ(wait.lateMs, 50);
}

}  // namespace
