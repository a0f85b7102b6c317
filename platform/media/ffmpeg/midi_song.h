// The timing of a Standard MIDI File, read without synthesis: its length and the tick at a
// given time (tempo changes of every track included).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/win_types.h"

class MidiSong {
 public:
  // Songs are never longer than this; a damaged delta time must not make hours of silence.
  static constexpr REFERENCE_TIME kLongest = 30LL * 60 * 10'000'000;

  // nullopt when the bytes are not a Standard MIDI File with at least one track. Tracks cut
  // short end where their bytes end.
  static std::optional<MidiSong> Parse(const std::vector<BYTE>& smf);

  // Notes still sounding at the last event die away within this time.
  static constexpr REFERENCE_TIME kReleaseTail = 10'000'000;

  // The time of the last event of any track and the release tail, at most kLongest.
  REFERENCE_TIME Duration() const { return duration_; }
  // The tick that is played at `time`.
  int64_t TickAt(REFERENCE_TIME time) const;

 private:
  struct TempoChange {
    int64_t tick;
    int64_t microsecondsPerQuarter;
  };
  REFERENCE_TIME TimeAt(int64_t tick) const;

  int division_ = 96;            // ticks per quarter note (metrical time)
  int64_t ticksPerSecond_ = 0;   // SMPTE time: fixed ticks per second, no tempo
  std::vector<TempoChange> tempos_;  // sorted by tick
  REFERENCE_TIME duration_ = 0;
};
