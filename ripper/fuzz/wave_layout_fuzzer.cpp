// Fuzz target: the encoder's WAVE chunk walk on arbitrary bytes.
#include <cstdint>
#include <cstdio>

#include "ripper/encoder/wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  if (auto layout = mpge::ReadWaveLayout(file)) {
    if (layout->dataOffset + layout->dataBytes > static_cast<int64_t>(size)) __builtin_trap();
  }
  std::fclose(file);
  return 0;
}
