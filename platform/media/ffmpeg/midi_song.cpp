/*
 * Reads only the timing of a Standard MIDI File. TrackReader walks one track's events, reports
 * each tempo meta event and returns the tick of its last whole event. Parse gathers the tempo
 * changes of every track into one list sorted by tick and derives the duration from the latest
 * last tick. TimeAt and TickAt convert between ticks and 100 ns units through that list, or at a
 * fixed rate for SMPTE division.
 */
#include "platform/media/ffmpeg/midi_song.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr REFERENCE_TIME kUnits = 10'000'000;
constexpr int64_t kDefaultTempo = 500'000;  // microseconds per quarter note (120 bpm)

uint32_t Be32(const BYTE* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Reads the events of one track: its last tick, and its tempo changes.
class TrackReader {
 public:
  TrackReader(const BYTE* data, std::size_t size) : p_(data), end_(data + size) {}

  template <typename OnTempo>
  int64_t Walk(OnTempo onTempo) {
    // Delta times add up to an absolute tick, and `tick` moves only once an event has been read
    // whole, so a cut-short event ends the track at the event before it.
    int64_t tick = 0;
    BYTE running = 0;
    while (p_ < end_) {
      uint32_t delta;
      if (!Number(&delta)) break;
      const int64_t at = tick + delta;
      if (p_ >= end_) break;
      BYTE status = *p_;
      if (status & 0x80) {
        ++p_;
      } else if (running) {
        status = running;  // running status: the byte read is data
      } else {
        break;
      }
      if (status == 0xFF) {
        if (p_ >= end_) break;
        const BYTE type = *p_++;
        uint32_t length;
        if (!Number(&length) || length > static_cast<uint32_t>(end_ - p_)) break;
        // The tempo is 24-bit big-endian: 07 A1 20 is 500,000.
        if (type == 0x51 && length == 3) onTempo(at, int64_t{p_[0]} << 16 | int64_t{p_[1]} << 8 | p_[2]);
        p_ += length;
        tick = at;
        if (type == 0x2F) break;  // end of track
        continue;
      }
      if (status == 0xF0 || status == 0xF7) {
        uint32_t length;
        if (!Number(&length) || length > static_cast<uint32_t>(end_ - p_)) break;
        p_ += length;
        tick = at;
        continue;
      }
      if (status >= 0xF0) break;  // not allowed in a file
      running = status;
      const int data = (status & 0xE0) == 0xC0 ? 1 : 2;  // program change and channel pressure take one
      if (end_ - p_ < data) break;
      p_ += data;
      tick = at;
    }
    return tick;
  }

 private:
  // A variable-length number of at most four bytes.
  bool Number(uint32_t* value) {
    *value = 0;
    // Seven bits a byte, the high bit meaning more follow: 81 00 reads 128; a fifth byte or
    // running out of bytes fails.
    for (int i = 0; i < 4 && p_ < end_; ++i) {
      const BYTE b = *p_++;
      *value = (*value << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }

  const BYTE* p_;
  const BYTE* end_;
};
}  // namespace

std::optional<MidiSong> MidiSong::Parse(const std::vector<BYTE>& smf) {
  if (smf.size() < 14 || std::memcmp(smf.data(), "MThd", 4) != 0) return std::nullopt;
  const uint32_t headerSize = Be32(smf.data() + 4);
  if (headerSize < 6 || headerSize > smf.size() - 8) return std::nullopt;
  MidiSong song;
  const int division = smf[12] << 8 | smf[13];
  if (division & 0x8000) {
    // The high byte is minus the frames per second and the low byte is ticks per frame: E7 28
    // gives 25 × 40 = 1000 ticks a second.
    const int framesPerSecond = 256 - (division >> 8);  // stored negative
    song.ticksPerSecond_ = int64_t{framesPerSecond} * (division & 0xFF);
    if (song.ticksPerSecond_ <= 0) return std::nullopt;
  } else {
    if (division == 0) return std::nullopt;
    song.division_ = division;
  }
  std::vector<TempoChange> tempos;
  int64_t lastTick = 0;
  int tracks = 0;
  std::size_t offset = 8 + headerSize;
  while (offset + 8 <= smf.size()) {
    const std::size_t body = offset + 8;
    // Declared sizes are clamped to the bytes left, so a truncated chunk is read as far as it
    // goes; chunks other than MTrk are skipped.
    const std::size_t size = std::min<std::size_t>(Be32(smf.data() + offset + 4), smf.size() - body);
    if (std::memcmp(smf.data() + offset, "MTrk", 4) == 0) {
      ++tracks;
      TrackReader reader(smf.data() + body, size);
      lastTick = std::max(lastTick, reader.Walk([&](int64_t tick, int64_t tempo) {
        if (tempo > 0) tempos.push_back({tick, tempo});
      }));
    }
    offset = body + size;
  }
  if (tracks == 0) return std::nullopt;
  // Stable, so changes at one tick keep their track order, and the last of them sets the tempo.
  std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
  song.tempos_ = std::move(tempos);
  // Past the cap TimeAt answers kLongest + 1, which the min turns into kLongest.
  song.duration_ = std::min(song.TimeAt(lastTick) + kReleaseTail, kLongest);
  return song;
}

REFERENCE_TIME MidiSong::TimeAt(int64_t tick) const {
  if (ticksPerSecond_) return static_cast<REFERENCE_TIME>(static_cast<double>(tick) * kUnits / ticksPerSecond_);
  double time = 0;  // in units of 100 ns
  int64_t from = 0, tempo = kDefaultTempo;
  for (const TempoChange& change : tempos_) {
    if (change.tick >= tick) break;
    // Ticks × microseconds per quarter ÷ ticks per quarter, × 10 for 100 ns units: 96 ticks at
    // division 96 and the default tempo give 5,000,000, half a second.
    time += static_cast<double>(change.tick - from) * tempo * 10 / division_;
    from = change.tick;
    tempo = change.microsecondsPerQuarter;
    if (time > static_cast<double>(kLongest)) return kLongest + 1;
  }
  time += static_cast<double>(tick - from) * tempo * 10 / division_;
  return time > static_cast<double>(kLongest) ? kLongest + 1 : static_cast<REFERENCE_TIME>(time);
}

int64_t MidiSong::TickAt(REFERENCE_TIME time) const {
  if (time <= 0) return 0;
  if (ticksPerSecond_) return static_cast<int64_t>(static_cast<double>(time) * ticksPerSecond_ / kUnits);
  double elapsed = 0;
  int64_t from = 0, tempo = kDefaultTempo;
  for (const TempoChange& change : tempos_) {
    const double span = static_cast<double>(change.tick - from) * tempo * 10 / division_;
    if (elapsed + span >= static_cast<double>(time)) break;
    elapsed += span;
    from = change.tick;
    tempo = change.microsecondsPerQuarter;
  }
  // The remainder converts at the tempo of the segment holding `time`: 5,000,000 units at division
  // 96 and the default tempo give tick 96.
  return from + static_cast<int64_t>((static_cast<double>(time) - elapsed) * division_ / (static_cast<double>(tempo) * 10));
}
