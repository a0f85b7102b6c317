// The track layout of a CD: where each track starts, what it holds, where the disc ends,
// and which sector ranges hold audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::disc {

constexpr std::int32_t kCdFrameBytes = 2352;    // one raw sector: 1/75 s of 44.1 kHz stereo
constexpr std::int32_t kCdFramesPerSecond = 75;
constexpr std::uint8_t kControlData = 0x04;
constexpr std::uint8_t kControlCopyPermitted = 0x02;
constexpr std::uint8_t kControlPreEmphasis = 0x01;

struct DiscTrack {
  int number = 0;
  std::int32_t startSector = 0;  // logical sector of index 1
  std::uint8_t control = 0;      // kControl* bits
  // One past the track's own last sector; 0: up to the next track (or the lead-out).
  std::int32_t endSector = 0;

  bool IsAudio() const { return (control & kControlData) == 0; }
};

struct DiscLayout {
  std::vector<DiscTrack> tracks;  // in disc order
  std::int32_t leadOutSector = 0;

  bool HasAudioTrack() const;
  // The track with this number, or null.
  const DiscTrack* Find(int number) const;
  // One past the last sector of the track at `index`: its own end, else the next track's
  // start, else the lead-out.
  std::int32_t EndOf(std::size_t index) const;
};

// True when every sector of [start, start + count) lies before the lead-out and in an
// audio track (the gap before the first track counts as part of it).
bool IsAudioRange(const DiscLayout& layout, std::int64_t start, std::int64_t count);

// One past the last of the audio sectors that follow `start` without a break (`start`
// itself when it is not audio).
std::int32_t AudioRunEnd(const DiscLayout& layout, std::int32_t start);

// Stable 32-bit number from the layout (0 for an empty one).
std::uint32_t LayoutSerial(const DiscLayout& layout);

}  // namespace platform::disc
