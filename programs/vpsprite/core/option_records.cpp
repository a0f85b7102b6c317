/*
 * Takes option page records read from the settings file apart into a CodecRecord whose pointers
 * point into the caller's record, so that record must outlive the result. Each inner size is
 * checked against the bytes left before a pointer is formed. A record that does not parse gives
 * std::nullopt.
 */
#include "programs/vpsprite/core/option_records.h"

#include <cstring>

namespace {
DWORD ReadDword(const std::uint8_t* p) {
  DWORD v;
  // memcpy avoids an unaligned read from an arbitrary record offset.
  std::memcpy(&v, p, 4);
  return v;
}

// FourCC, state size, state bytes; the offset after it, or 0 when it does not fit.
std::size_t ReadCompressorPart(const std::uint8_t* record, std::size_t size, CodecRecord& out) {
  if (size < 8) return 0;
  const DWORD stateSize = ReadDword(record + 4);
  // The check is written as stateSize > size - 8, so a huge stateSize cannot overflow an addition.
  if (stateSize > size - 8) return 0;
  out.video = VideoCompressorSelection{ReadDword(record), stateSize ? record + 8 : nullptr, stateSize};
  return 8 + stateSize;
}
}  // namespace

const WAVEFORMATEX* WholeWaveFormat(const std::uint8_t* block, std::size_t size) {
  if (!block || size < sizeof(WAVEFORMATEX)) return nullptr;
  WAVEFORMATEX header;
  std::memcpy(&header, block, sizeof header);
  // Example: cbSize 12 needs exactly 30 bytes; a block of 29 or 31 bytes gives null.
  return WaveFormatSize(header) == size ? reinterpret_cast<const WAVEFORMATEX*>(block) : nullptr;
}

std::optional<CodecRecord> ParseMpeg4Record(const std::uint8_t* record, std::size_t size) {
  CodecRecord out;
  // A record that is exactly one wave format is taken as audio only, and this check comes before
  // the compressor part.
  if ((out.audio = WholeWaveFormat(record, size)) != nullptr) return out;
  const std::size_t end = record ? ReadCompressorPart(record, size, out) : 0;
  if (end == 0) return std::nullopt;
  // A compressor part alone means no audio format was selected.
  if (end == size) return out;
  if ((out.audio = WholeWaveFormat(record + end, size - end)) != nullptr) return out;
  return std::nullopt;
}

std::optional<CodecRecord> ParseAviRecord(const std::uint8_t* record, std::size_t size) {
  CodecRecord out;
  const std::size_t end = record ? ReadCompressorPart(record, size, out) : 0;
  // AVI needs all three parts. The quality dword sits between the compressor part and the wave
  // format.
  if (end == 0 || size - end < 4 || !(out.audio = WholeWaveFormat(record + end + 4, size - end - 4))) return std::nullopt;
  out.quality = ReadDword(record + end);
  if (out.quality > 10000) out.quality = 10000;
  return out;
}
