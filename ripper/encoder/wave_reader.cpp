#include "ripper/encoder/wave_reader.h"

#include <algorithm>
#include <cstring>

namespace mpge {
namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::optional<WaveLayout> Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

int64_t FileSize(std::FILE* file) {
  const long here = std::ftell(file);
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const int64_t size = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return size;
}

}  // namespace

std::optional<WaveLayout> ReadWaveLayout(std::FILE* file, std::string* why) {
  const int64_t fileSize = FileSize(file);
  uint8_t riff[12];
  if (fileSize < 12 || std::fseek(file, 0, SEEK_SET) != 0 || std::fread(riff, 1, 12, file) != 12)
    return Refuse(why, "too short");
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return Refuse(why, "not a RIFF WAVE file");

  WaveLayout layout;
  bool haveFormat = false;
  bool haveData = false;
  int64_t position = 12;
  while (position + 8 <= fileSize && !(haveFormat && haveData)) {
    uint8_t header[8];
    if (std::fseek(file, position, SEEK_SET) != 0 || std::fread(header, 1, 8, file) != 8) break;
    const int64_t size = Le32(header + 4);
    const int64_t body = position + 8;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      uint8_t format[16];
      if (size < 16 || std::fread(format, 1, 16, file) != 16) return Refuse(why, "short format chunk");
      if (Le16(format) != 1) return Refuse(why, "not PCM");
      layout.channels = Le16(format + 2);
      layout.rate = static_cast<int>(Le32(format + 4));
      layout.bits = Le16(format + 14);
      if (Le16(format + 12) != layout.channels * layout.bits / 8)
        return Refuse(why, "inconsistent block alignment");
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      layout.dataOffset = body;
      layout.dataBytes = std::min(size, fileSize - body);
      haveData = true;
    }
    position = body + size + (size & 1);
  }
  if (!haveFormat) return Refuse(why, "no format chunk");
  if (!haveData) return Refuse(why, "no data chunk");
  if (layout.channels < 1 || layout.channels > 2) return Refuse(why, "not mono or stereo");
  if (layout.bits != 8 && layout.bits != 16) return Refuse(why, "not 8 or 16 bits");
  if (layout.rate < 8000 || layout.rate > 48000) return Refuse(why, "unsupported sample rate");
  layout.dataBytes -= layout.dataBytes % layout.BlockAlign();
  return layout;
}

}  // namespace mpge
