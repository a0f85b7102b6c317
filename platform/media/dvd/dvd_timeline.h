// Maps the time stamps of a DVD (90 kHz, restarting at cells and program chains) onto one
// continuous stream time (100 ns units) for the graph.
//
// Each video object unit announces its start time; when it does not follow the previous unit,
// the new times are moved to continue where the previous ones ended. After a jump the stream
// goes on from a given stream time.
#pragma once

#include <cstdint>

namespace platform::media::dvd {

class DvdTimeline {
 public:
  // The next unit's times begin at stream time `streamTime` (100 ns).
  void Restart(std::int64_t streamTime);
  // A video object unit from `startPts` to `endPts` begins; returns true when it did not follow
  // the previous one (its times were moved).
  bool BeginUnit(std::int64_t startPts, std::int64_t endPts);
  // A pause in the stream (a still): later units begin no earlier than `streamTime`.
  void NotBefore(std::int64_t streamTime);
  // Stream time of a packet's time stamp; -1 before the first unit.
  std::int64_t StreamTimeOf(std::int64_t pts) const;
  // Stream time where the last unit ends.
  std::int64_t End() const;
  bool Started() const { return started_; }

 private:
  bool started_ = false;
  bool restart_ = true;
  std::int64_t restartAt_ = 0;    // 100 ns
  std::int64_t offset_ = 0;       // 90 kHz ticks added to a time stamp
  std::int64_t lastEndPts_ = 0;   // of the previous unit, before the offset
};

}  // namespace platform::media::dvd
