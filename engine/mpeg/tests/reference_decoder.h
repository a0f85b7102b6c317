// Test support: decoding with libmpg123 (the reference) and with our decoder, and SNR figures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vplayer::mpeg_testing {

// Interleaved samples on the 16-bit scale (full scale 32768), as floats.
struct Pcm {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;
};

std::vector<char> ReadFileBytes(const std::string& path);

// decoderName: nullptr for libmpg123's default, or e.g. "generic"; downSample 1 or 2 gives
// half or quarter rate.
bool DecodeWithReference(const std::vector<char>& bytes, Pcm* out, const char* decoderName = nullptr,
                         int downSample = 0);
bool DecodeWithOurs(const std::vector<char>& bytes, Pcm* out, int rateShift = 0, int channels = 0);

struct SnrReport {
  double overallDb = 0;
  double worstBlockDb = 0;
  size_t worstBlock = 0;
  size_t comparedFrames = 0;
};

// Compares the common length of a (reference) and b, in blocks of 1152 sample frames.
SnrReport CompareSnr(const Pcm& reference, const Pcm& test);

}  // namespace vplayer::mpeg_testing
