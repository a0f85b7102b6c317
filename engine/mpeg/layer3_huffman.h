// Huffman decoding of a Layer III granule's spectrum: the big values in their three regions
// (with escapes through linbits), then the count1 quadruples.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/mpeg/layer3.h"

namespace vplayer::mpeg {

// Decodes from bit `start` of `data` up to bit `end` (the granule's part2_3_length). A pair is
// decoded while the position has not passed `end`; a quadruple that passes it is dropped.
// Writes all 576 values (zeros after the last decoded one) and returns the count up to it.
// `data` needs RefillBitReader::kRefillPadding zero bytes past `end`, plus 8 for an overrun.
int DecodeSpectrumValues(const GranuleInfo& g, const uint8_t* data, size_t start, size_t end, int* values);

// The same, requantised as it is decoded: the value v of line i (in the bitstream's order) is
// written as sign(v) x gains[i] x |v|^(4/3) to xr[positions[i]] (the short blocks' reordering).
// Lines after the count are not written: xr must be zero beforehand.
struct RequantizedSpectrum {
  const float* gains;
  const uint16_t* positions;
  float* xr;
};
int DecodeSpectrum(const GranuleInfo& g, const uint8_t* data, size_t start, size_t end, const RequantizedSpectrum& out);

}  // namespace vplayer::mpeg
