// Writes a Layer III stream with intensity stereo in every frame, for the reference comparison
// table (no Debian encoder writes intensity stereo) and the decoder benchmark.
// Usage: write_intensity_stream <out.mp3> [frames]   (120 frames, about 3 s, unless told)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/mpeg/tests/support/frame_writer.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <out.mp3> [frames]\n", argv[0]);
    return 2;
  }
  vplayer::mpeg_testing::RandomStreamOptions options;
  options.version = 0;
  options.layer = 2;
  options.sampleRateIndex = 0;  // 44.1 kHz
  options.mode = 1;             // joint stereo
  options.intensityInEveryFrame = true;
  options.frames = argc == 3 ? std::max(1, std::atoi(argv[2])) : 120;
  options.seed = 34;
  const std::vector<char> bytes = vplayer::mpeg_testing::WriteRandomStream(options);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
