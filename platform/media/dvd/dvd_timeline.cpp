/*
 * Keeps one offset in 90 kHz ticks that is added to every time stamp, so that units read across
 * cells and chains follow on in stream time. A restart, or the first unit, pins the next unit's
 * start to a requested stream time; a later unit that does not join the previous one continues
 * from where that one ended.
 */
#include "platform/media/dvd/dvd_timeline.h"

#include <algorithm>

namespace platform::media::dvd {
namespace {
constexpr std::int64_t kPtsWrap = std::int64_t{1} << 33;
// 100 ns units to 90 kHz ticks and back: 10,000,000 units is 90,000 ticks, a ratio of 9 to 1000.
constexpr std::int64_t ToTicks(std::int64_t units) { return units * 9 / 1000; }
constexpr std::int64_t ToUnits(std::int64_t ticks) { return ticks * 1000 / 9; }
// Units closer than this (a frame at 24 fps) count as following each other.
constexpr std::int64_t kJoinTolerance = 3750;
}  // namespace

void DvdTimeline::Restart(std::int64_t streamTime) {
  restart_ = true;
  restartAt_ = streamTime;
}

bool DvdTimeline::BeginUnit(std::int64_t startPts, std::int64_t endPts) {
  bool moved = false;
  if (restart_ || !started_) {
    offset_ = ToTicks(restartAt_) - startPts;
    moved = true;
  } else {
    std::int64_t gap = startPts - lastEndPts_;
    if (gap < -kPtsWrap / 2) gap += kPtsWrap;  // the 33-bit clock wrapped
    if (gap > kJoinTolerance || gap < -kJoinTolerance) {
      // Moves the start onto the previous end: with lastEndPts_ 1000, offset_ 500 and startPts
      // 50000, offset_ becomes -48500, so the new unit starts at tick 1500.
      offset_ = lastEndPts_ + offset_ - startPts;
      moved = true;
    } else if (startPts < lastEndPts_ - kPtsWrap / 2) {
      offset_ += kPtsWrap;
    }
  }
  started_ = true;
  restart_ = false;
  // A unit whose end is before its start is taken as ending where it starts.
  lastEndPts_ = endPts >= startPts ? endPts : startPts;
  return moved;
}

void DvdTimeline::NotBefore(std::int64_t streamTime) {
  if (!started_) {
    restartAt_ = std::max(restartAt_, streamTime);
    return;
  }
  // A still that outlasts the last unit makes the next unit restart at the still's end.
  if (End() < streamTime) Restart(streamTime);
}

std::int64_t DvdTimeline::StreamTimeOf(std::int64_t pts) const {
  if (!started_) return -1;
  return ToUnits(pts + offset_);
}

std::int64_t DvdTimeline::End() const { return started_ && !restart_ ? ToUnits(lastEndPts_ + offset_) : restartAt_; }

}  // namespace platform::media::dvd
