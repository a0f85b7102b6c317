// The length of MIDI songs read from their events, and the tick at a time.
#include "platform/media/ffmpeg/midi_song.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// REFERENCE_TIME counts 100 ns units, so one second is ten million.
constexpr REFERENCE_TIME kSecond = 10'000'000;

// Prefixes the events with an MTrk header whose 4-byte big-endian length is the event count plus
// declaredExtra. For example, 9 bytes with 20 extra declares 29, claiming bytes that are not
// there.
std::vector<BYTE> Track(std::vector<BYTE> events, int declaredExtra = 0) {
  const std::size_t size = events.size() + static_cast<std::size_t>(declaredExtra);
  const BYTE header[8] = {'M', 'T', 'r', 'k', static_cast<BYTE>(size >> 24), static_cast<BYTE>(size >> 16),
                          static_cast<BYTE>(size >> 8), static_cast<BYTE>(size)};
  events.insert(events.begin(), std::begin(header), std::end(header));
  return events;
}

// Builds an MThd chunk of length 6 with format 1, a one-byte track count and the division as two
// big-endian bytes; 0xE728 becomes E7 28.
std::vector<BYTE> Song(int division, const std::vector<std::vector<BYTE>>& tracks) {
  std::vector<BYTE> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<BYTE>(tracks.size()),
                           static_cast<BYTE>(division >> 8), static_cast<BYTE>(division)};
  for (const auto& t : tracks) smf.insert(smf.end(), t.begin(), t.end());
  return smf;
}

// A delta of 0, then the end-of-track meta event.
const std::vector<BYTE> kEnd = {0x00, 0xFF, 0x2F, 0x00};

std::vector<BYTE> Join(std::vector<BYTE> a, const std::vector<BYTE>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// At 480 ticks per quarter and the default 0.5 s per quarter, 480 ticks last 0.5 s. Tempo 0x03D090
// (250000 µs) halves that, so 480 + 480 ticks give 0.75 s. Division 0xE728 means 25 frames of 40
// ticks, 1000 ticks a second, so 2000 ticks are 2 s. At 96 ticks per quarter, 480 ticks are 5
// quarters, 2.5 s. A truncated trailing event adds nothing.
TEST(MidiSong, LengthFollowsTempoDivisionAndEveryTrack) {
  // The note-off waits 0x83 0x60, a variable-length delta of 3*128+96 = 480 ticks.
  const std::vector<BYTE> quarterNote = {0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40};  // 480 ticks
  const struct Case {
    const char* name;
    std::vector<BYTE> smf;
    REFERENCE_TIME length;  // without the release tail
  } cases[] = {
      {"one quarter at 120 bpm", Song(480, {Track(Join(quarterNote, kEnd))}), kSecond / 2},
      {"tempo doubled at tick 480 in another track",
       Song(480, {Track(Join({0x83, 0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}, kEnd)),
                  Track(Join(Join(quarterNote, {0x83, 0x60, 0x90, 0x3E, 0x00}), kEnd))}),
       kSecond / 2 + kSecond / 4},
      {"SMPTE 25 fps x 40 ticks", Song(0xE728, {Track(Join({0x00, 0x90, 0x3C, 0x64, 0x8F, 0x50, 0x80, 0x3C, 0x40}, kEnd))}),
       2 * kSecond},
      {"running status", Song(96, {Track(Join({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x60, 0x3E, 0x64}, kEnd))}),
       kSecond},
      {"sysex and text on the way",
       Song(96, {Track(Join({0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x60, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0xC0, 0x05}, kEnd))}),
       kSecond / 2},
      {"track cut short", Song(96, {Track({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x60, 0x90}, 20)}),
       kSecond / 2},
      {"track length past the end", Song(96, {Track(Join(quarterNote, kEnd), 1000)}), 5 * kSecond / 2},
  };
  for (const Case& c : cases) {
    const auto song = MidiSong::Parse(c.smf);
    ASSERT_TRUE(song) << c.name;
    // Duration adds kReleaseTail after the last event; the slack of 10 units is one microsecond.
    EXPECT_NEAR(song->Duration(), c.length + MidiSong::kReleaseTail, 10) << c.name;
  }
}

TEST(MidiSong, AbsurdDeltaTimesAreCapped) {
  // FF FF FF 7F is the largest four-byte delta: 268435455 ticks, about 1.4 million seconds at 96
  // ticks per quarter. Duration must come out as exactly kLongest instead.
  const auto song = MidiSong::Parse(Song(96, {Track(Join({0x00, 0x90, 0x3C, 0x64, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x40}, kEnd))}));
  ASSERT_TRUE(song);
  EXPECT_EQ(song->Duration(), MidiSong::kLongest);
}

TEST(MidiSong, TickAtFollowsTempoChanges) {
  // 480 ticks per quarter: 0.5 s per quarter, then 0.25 s from tick 480.
  const auto song = MidiSong::Parse(Song(480, {Track(Join({0x83, 0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x87, 0x40, 0x90, 0x3C, 0x00}, kEnd))}));
  ASSERT_TRUE(song);
  // From tick 480, 480 ticks take 0.25 s. So 0.625 s is tick 480 + 240 = 720, and 1 s is tick 480
  // + 960 = 1440.
  const struct { REFERENCE_TIME time; int64_t tick; } cases[] = {
      {0, 0}, {kSecond / 4, 240}, {kSecond / 2, 480}, {kSecond / 2 + kSecond / 8, 720}, {kSecond, 1440},
  };
  for (const auto& c : cases) EXPECT_NEAR(song->TickAt(c.time), c.tick, 1) << c.time;
}

TEST(MidiSong, RefusesWhatIsNoSong) {
  const std::vector<BYTE> noTracks = Song(96, {});
  const std::vector<BYTE> zeroDivision = Song(0, {Track(kEnd)});
  const std::vector<BYTE> shortHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  const std::vector<BYTE> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 0, 0};
  // A zero track count, a zero division, a header cut after the format word and a RIFF wrapper are
  // all refused; Parse does not unwrap RIFF itself.
  for (const auto* bytes : {&noTracks, &zeroDivision, &shortHeader, &riff}) EXPECT_FALSE(MidiSong::Parse(*bytes));
}

}  // namespace
