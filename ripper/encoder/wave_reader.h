// WAVE file layout: walks the RIFF chunks (odd sizes padded) to the format and data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace mpge {

struct WaveLayout {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int64_t dataOffset = 0;
  int64_t dataBytes = 0;  // whole sample frames, cut to what the file holds
  int BlockAlign() const { return channels * bits / 8; }
  int64_t SampleFrames() const { return BlockAlign() ? dataBytes / BlockAlign() : 0; }
};

// The layout of a PCM 8/16-bit mono or stereo WAVE file (plain or extensible with the PCM
// sub-format; a data size of 0 or past the end runs to the end of the file); nullopt for
// anything else.
// `why` (optional) receives a short reason.
std::optional<WaveLayout> ReadWaveLayout(std::FILE* file, std::string* why = nullptr);

}  // namespace mpge
