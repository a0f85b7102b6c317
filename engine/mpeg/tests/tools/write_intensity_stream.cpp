// Writes a Layer III stream with intensity stereo in every frame, for the reference comparison
// table (no Debian encoder writes intensity stereo). Usage: write_intensity_stream <out.mp3>
#include <cstdio>
#include <fstream>

#include "engine/mpeg/tests/support/frame_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <out.mp3>\n", argv[0]);
    return 2;
  }
  vplayer::testing::RandomStreamOptions options;
  options.version = 0;
  options.layer = 2;
  options.sampleRateIndex = 0;  // 44.1 kHz
  options.mode = 1;             // joint stereo
  options.intensityInEveryFrame = true;
  options.frames = 120;         // about 3 s
  options.seed = 34;
  const std::vector<char> bytes = vplayer::testing::WriteRandomStream(options);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
