/*
 * Copies a wave format block into an owned byte vector. It accepts either a whole 18 + cbSize
 * format or a bare 16-byte PCM header, which it widens to 18 bytes with cbSize 0.
 */
#include "platform/base/wave_format.h"

#include <cstring>

std::vector<BYTE> CopyWaveFormat(const void* block, std::size_t size) {
  if (!block) return {};
  const auto* bytes = static_cast<const BYTE*>(block);
  if (size >= kPcmWaveFormatSize && size < sizeof(WAVEFORMATEX)) {
    WAVEFORMATEX header;
    std::memcpy(static_cast<void*>(&header), bytes, kPcmWaveFormatSize);  // the first 16 bytes; cbSize stays 0
    if (header.wFormatTag != WAVE_FORMAT_PCM) return {};
    header.cbSize = 0;
    std::vector<BYTE> out(sizeof header);
    std::memcpy(out.data(), &header, sizeof header);
    return out;
  }
  if (size < sizeof(WAVEFORMATEX)) return {};
  WAVEFORMATEX header;
  std::memcpy(&header, bytes, sizeof header);
  const std::size_t whole = WaveFormatSize(header);
  // cbSize comes from the block itself, so a block shorter than the format it announces is refused
  // rather than read past.
  if (size < whole) return {};
  return std::vector<BYTE>(bytes, bytes + whole);
}
