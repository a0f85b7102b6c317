// Test-only writer of random but valid MPEG audio frames, for the coding tools no Debian encoder
// produces: Layer I, Layer III mixed blocks and intensity stereo, and every block type.
//
// The right channel of an intensity-stereo granule always carries a non-zero line here. With
// none at all (part2_3_length 0), libmpg123 decodes the granule differently from our reading
// of the standard's rule (intensity coding from band 0 up); see docs/architecture/mpeg-decoder.md.
#pragma once

#include <cstdint>
#include <vector>

namespace vplayer::mpeg_testing {

struct RandomStreamOptions {
  int version = 0;          // 0 MPEG-1, 1 MPEG-2, 2 MPEG 2.5
  int layer = 2;            // 0 Layer I, 1 Layer II, 2 Layer III
  int sampleRateIndex = 0;  // 0..2
  int mode = 1;             // 0 stereo, 1 joint stereo (random mode extension per frame), 2 dual, 3 mono
  int frames = 40;
  uint32_t seed = 1;
  // Layer III: big_values of the channels that are not intensity coded, in pairs of lines
  // (288 pairs reach the top line).
  int minBigValues = 100;
  int maxBigValues = 288;
  // Layer III joint stereo: intensity stereo on in every frame (else a random mode extension).
  bool intensityInEveryFrame = false;
};

std::vector<char> WriteRandomStream(const RandomStreamOptions& options);

}  // namespace vplayer::mpeg_testing
