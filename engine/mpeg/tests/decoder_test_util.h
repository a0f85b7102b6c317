// Helpers shared by the decoder's unit tests.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/mpeg/mpeg_audio_decoder.h"
#include "engine/stream/memory_stream.h"

namespace vplayer::mpeg_testing {

// Builds the path from the MORVANE_FIXTURES environment variable, or the current directory when it
// is unset; "a.mp3" with no variable gives "./mpeg/a.mp3".
inline std::string MpegFixture(const std::string& name) {
  const char* dir = std::getenv("MORVANE_FIXTURES");
  return std::string(dir ? dir : ".") + "/mpeg/" + name;
}

inline std::vector<char> LoadFixture(const std::string& name) {
  std::ifstream in(MpegFixture(name), std::ios::binary);
  // A missing or unreadable file gives an empty vector, not an error, so tests check for
  // emptiness.
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads everything the decoder delivers, in chunks of `chunk` bytes.
inline std::vector<char> ReadAll(CByteStream& s, int chunk = 5000) {
  std::vector<char> out;
  std::vector<char> buf(static_cast<size_t>(chunk));
  while (true) {
    const int got = s.Read(buf.data(), chunk);
    out.insert(out.end(), buf.begin(), buf.begin() + got);
    // A short read ends the loop, so a length that is an exact multiple of chunk costs one more
    // Read returning 0.
    if (got < chunk) break;
  }
  return out;
}

inline std::vector<int16_t> AsSamples(const std::vector<char>& bytes) {
  std::vector<int16_t> s(bytes.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) {
    // Little-endian: bytes 0x34, 0x12 give 0x1234; an odd trailing byte is dropped by the halved
    // size.
    s[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return s;
}

}  // namespace vplayer::mpeg_testing
