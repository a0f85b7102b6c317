/*
 * Turns a wave output's frame counts into a sleep length and a slack, both in milliseconds rounded
 * up from frames.
 */
#include "platform/audio/device_wait.h"

#include <algorithm>

namespace platform::audio {
namespace {
constexpr std::uint64_t kMaxPollMs = 100;
constexpr std::uint64_t kPollLateMs = 20;
constexpr std::uint64_t kDoneLateMs = 50;
// The back end holds about 200 ms; it is refilled between these levels.
constexpr std::uint64_t kRefillFromMs = 130;
constexpr std::uint64_t kRefillLatestMs = 80;
}  // namespace

DeviceWait PlanDeviceWait(const DeviceWaitState& state) {
  if (state.rate == 0) return {static_cast<int>(kMaxPollMs), static_cast<int>(kPollLateMs)};
  // Rounds up, so a wake-up never comes before the frames are heard: 1 frame at 44100 Hz counts as
  // 1 ms.
  const auto msOf = [&state](std::uint64_t frames) { return (frames * 1000 + state.rate - 1) / state.rate; };
  const auto framesAfter = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; };
  std::uint64_t due = kMaxPollMs;
  std::uint64_t latest = kMaxPollMs + kPollLateMs;
  if (state.oldestEnd) {
    const std::uint64_t done = msOf(framesAfter(*state.oldestEnd, state.played));
    const std::uint64_t behind = msOf(framesAfter(state.written, *state.oldestEnd) + state.waitingFrames);
    due = std::min(due, done);
    // Steady playback in the test: done is 30, behind is 170 + 220 = 390, so latest is 30 +
    // min(50, 195) = 80.
    latest = std::min(latest, done + std::min(kDoneLateMs, behind / 2));
  }
  if (state.waitingFrames > 0) {
    const std::uint64_t queued = msOf(framesAfter(state.written, state.played));
    const std::uint64_t refillLatest = queued > kRefillLatestMs ? queued - kRefillLatestMs : 0;
    // A back end that holds little is not woken at once after each fill.
    const std::uint64_t refillDue =
        std::max(queued > kRefillFromMs ? queued - kRefillFromMs : 0, refillLatest / 2);
    due = std::min(due, refillDue);
    latest = std::min(latest, refillLatest);
  }
  // Due stays within 1 to 100 ms and the window never ends before it starts, so the slack is never
  // negative: with 50 ms queued and data waiting, both are 0 before this, giving 1 ms and 0 slack.
  due = std::clamp<std::uint64_t>(due, 1, kMaxPollMs);
  latest = std::max(latest, due);
  return {static_cast<int>(due), static_cast<int>(latest - due)};
}

}  // namespace platform::audio
