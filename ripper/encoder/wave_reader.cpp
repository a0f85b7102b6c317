/*
 * Finds the format and data of a RIFF WAVE file by walking the chunks from offset 12. Each step
 * reads an 8-byte header and skips the body plus a pad byte, until both chunks are seen or the
 * file ends. The format chunk must be plain PCM, or the extensible form with the PCM sub-format,
 * and its block alignment must agree with its channels and bits. The data size is clamped to the
 * file. Channel, bit and rate limits, and the trim to whole frames, are checked only after the
 * walk.
 */
#include "ripper/encoder/wave_reader.h"

#include <algorithm>
#include <cstring>

namespace mpge {
namespace {

// The top byte is widened to uint32_t before the 24-bit shift, so a byte of 128 or more does not
// overflow a signed int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The PCM sub-format of the extensible form, as stored (GUID 00000001-0000-0010-8000-00AA00389B71).
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr int kExtensibleFormatBytes = 40;

std::optional<WaveLayout> Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

// Measures the file by seeking to its end and then restores the earlier position. It returns -1
// when the end cannot be reached, which the caller refuses as too short.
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
  // The walk stops at the first header that would not fit in the file. It also stops as soon as
  // both chunks are known, so chunks after them are never read.
  while (position + 8 <= fileSize && !(haveFormat && haveData)) {
    uint8_t header[8];
    if (std::fseek(file, position, SEEK_SET) != 0 || std::fread(header, 1, 8, file) != 8) break;
    // Chunk sizes are unsigned 32-bit values. Holding them in int64_t keeps body + size from
    // overflowing.
    const int64_t size = Le32(header + 4);
    const int64_t body = position + 8;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      uint8_t format[kExtensibleFormatBytes];
      if (size < 16 || std::fread(format, 1, 16, file) != 16) return Refuse(why, "short format chunk");
      if (Le16(format) == kFormatExtensible) {
        // The extensible form needs 40 body bytes. Its sub-format GUID starts at offset 24 of the
        // body.
        if (size < kExtensibleFormatBytes || std::fread(format + 16, 1, kExtensibleFormatBytes - 16, file) !=
                                                 static_cast<std::size_t>(kExtensibleFormatBytes - 16))
          return Refuse(why, "short format chunk");
        if (std::memcmp(format + 24, kPcmSubFormat, sizeof kPcmSubFormat) != 0) return Refuse(why, "not PCM");
      } else if (Le16(format) != kFormatPcm) {
        return Refuse(why, "not PCM");
      }
      layout.channels = Le16(format + 2);
      layout.rate = static_cast<int>(Le32(format + 4));
      layout.bits = Le16(format + 14);
      // Block alignment must equal channels × bits / 8, for example 4 for 16-bit stereo.
      if (Le16(format + 12) != static_cast<int64_t>(layout.channels) * layout.bits / 8)
        return Refuse(why, "inconsistent block alignment");
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      layout.dataOffset = body;
      haveData = true;
      // A size of 0 is a streamed header that was never patched: the audio runs to the end.
      if (size == 0 || size > fileSize - body) {
        // A size running past the end is cut to what the file holds. The walk breaks here because
        // nothing beyond can be walked.
        layout.dataBytes = std::max<int64_t>(fileSize - body, 0);
        break;
      }
      layout.dataBytes = size;
    }
    // An odd-sized chunk is followed by one pad byte. A 13-byte chunk at 12 puts the next header
    // at 12 + 8 + 13 + 1 = 34.
    position = body + size + (size & 1);
  }
  if (!haveFormat) return Refuse(why, "no format chunk");
  if (!haveData) return Refuse(why, "no data chunk");
  if (layout.channels < 1 || layout.channels > 2) return Refuse(why, "not mono or stereo");
  if (layout.bits != 8 && layout.bits != 16) return Refuse(why, "not 8 or 16 bits");
  if (layout.rate < 8000 || layout.rate > 48000) return Refuse(why, "unsupported sample rate");
  // Only whole frames are kept: 1001 bytes of 16-bit stereo become 1000.
  layout.dataBytes -= layout.dataBytes % layout.BlockAlign();
  return layout;
}

}  // namespace mpge
