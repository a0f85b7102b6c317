// The ripper's small shared helpers: clock texts, safe file names, the WAVE header of a
// ripped track.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace varnripper {

// "%.2d:%.2d:%.2d" of a number of seconds (hours unbounded).
std::string ClockText(int64_t seconds);

// One file-name component made from an editable track caption: no folder separators, no
// control characters, never "." or "..", never the name of a temporary file, at most
// 240 bytes (whole UTF-8 characters). An empty result becomes `fallback`.
std::string SafeFileComponent(std::string_view caption, std::string_view fallback);

// `name`, or "name (2)", "name (3)", ... when another track of the same rip already took
// it (two captions may give one name); the result is added to `taken`.
std::string UniqueTrackName(const std::string& name, std::set<std::string>& taken);

// The name of a track's temporary file while it is read.
std::string TemporaryWaveName(int trackIndex);

// Sectors per read, in order, for a track of `sectors` (27 at a time, the rest last), and
// the progress bar's maximum for it.
constexpr int kFramesPerRead = 27;
std::vector<int> ReadSizes(int sectors);
constexpr int RipBarMaximum(int sectors) { return sectors / kFramesPerRead + 1; }

// 44-byte header of 16-bit stereo 44.1 kHz PCM with `dataBytes` of samples.
std::array<uint8_t, 44> WaveHeader(uint32_t dataBytes);

}  // namespace varnripper
