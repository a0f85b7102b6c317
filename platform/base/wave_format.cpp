#include "platform/base/wave_format.h"

#include <cstring>

std::vector<BYTE> CopyWaveFormat(const void* block, std::size_t size) {
  if (!block) return {};
  const auto* bytes = static_cast<const BYTE*>(block);
  if (size >= kPcmWaveFormatSize && size < sizeof(WAVEFORMATEX)) {
    if ((bytes[0] | bytes[1] << 8) != WAVE_FORMAT_PCM) return {};
    std::vector<BYTE> out(sizeof(WAVEFORMATEX), 0);  // cbSize 0
    std::memcpy(out.data(), bytes, kPcmWaveFormatSize);
    return out;
  }
  if (size < sizeof(WAVEFORMATEX)) return {};
  WAVEFORMATEX header;
  std::memcpy(&header, bytes, sizeof header);
  const std::size_t whole = WaveFormatSize(header);
  if (size < whole) return {};
  return std::vector<BYTE>(bytes, bytes + whole);
}
