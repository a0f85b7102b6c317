// Turns one window of PCM into a row of spectrum bars.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::audio {

// channels 1 or 2; bitsPerSample 8 (unsigned) or 16 (signed LE); the window holds
// windowBytes bytes of interleaved samples. Writes barTotal bars (barCount x kind) into
// bars, each 0..maxHeight. Returns -1 (bars untouched) when the sample count is below 128 or
// not a power of two, else 1. Exact silence gives all bars 0.
int AnalyseWindow(int channels, int bitsPerSample, const std::uint8_t* window, std::size_t windowBytes, int kind,
                  std::uint8_t* bars, int barTotal, int maxHeight);

}  // namespace engine::audio
