/*
 * Turns a 32-bit MPEG audio header into its fields with fixed lookup tables and derives the
 * duration and frame length from them. The lookups check their indices and give 0 for anything out
 * of range, which leaves the header invalid for the caller.
 */
#include "ripper/core/mpeg_header.h"

#include <algorithm>
#include <cmath>

namespace ripper {
namespace {

constexpr int kSampleRates[4][4] = {
    {0, 0, 0, 0},
    {44100, 48000, 32000, 0},
    {22050, 24000, 16000, 0},
    {11025, 12000, 8000, 0},
};

constexpr int kLayer1[16] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr int kLayer2[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr int kLayer3V1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kLayer3V2[16] = {0, 8, 16, 24, 32, 64, 80, 56, 64, 128, 160, 112, 128, 256, 320, 0};

// Maps the two version bits to the field's numbering: 3 gives 1, 2 gives 2, 0 gives 3, and 1 gives
// 0 (unknown).
constexpr uint8_t kVersionOfBits[4] = {3, 0, 2, 1};

}  // namespace

int MpegSampleRate(int version, int index) {
  if (version < 1 || version > 3 || index < 0 || index > 3) return 0;
  return kSampleRates[version][index];
}

int MpegBitRate(int version, int layer, int index) {
  if (version < 1 || version > 3 || index < 0 || index > 15) return 0;
  switch (layer) {
    case 1: return kLayer1[index];
    case 2: return kLayer2[index];
    case 3: return version == 1 ? kLayer3V1[index] : kLayer3V2[index];
    default: return 0;
  }
}

TMPEGHeaderFields DecodeMpegHeader(uint32_t value, int64_t fileLength) {
  TMPEGHeaderFields h;
  // All 11 sync bits must be set; otherwise, or with version bits 1, the default zero fields are
  // returned.
  if ((value & 0xFFE00000u) != 0xFFE00000u) return h;
  h.Version = kVersionOfBits[(value >> 19) & 3];
  if (h.Version == 0) return h;
  const int layerBits = (value >> 17) & 3;
  // Layer bits count down: 3 is layer 1, 1 is layer 3, and 0 stays 0, which makes the bit rate 0.
  h.Layer = layerBits ? static_cast<uint8_t>(4 - layerBits) : 0;
  h.SampleRate = MpegSampleRate(h.Version, (value >> 10) & 3);
  h.ErrorProtection = (value >> 16) & 1;
  h.Copyright = (value >> 3) & 1;
  h.Original = (value >> 2) & 1;
  h.Mode = static_cast<uint8_t>((value >> 6) & 3);
  h.Padding = (value >> 9) & 1;
  h.BitRate = MpegBitRate(h.Version, h.Layer, (value >> 12) & 15);
  if (h.BitRate > 0) {
    // Whole seconds at a constant rate, capped at 65535: a 4,000,000-byte file at 128 kbit/s gives
    // 32,000,000 / 128,000 = 250.
    const int64_t seconds = fileLength * 8 / (int64_t{h.BitRate} * 1000);
    h.Duration = static_cast<uint16_t>(std::min<int64_t>(seconds, 0xFFFF));
  }
  // Example: 128 kbit/s at 44100 Hz gives 18432000 / 44100 = 417 bytes, 418 with padding; a zero
  // sample rate leaves the length 0.
  if (h.SampleRate >= 1) {
    // Whole bytes of the division, then the padding byte: rounding the sum would make
    // every unpadded 44.1 kHz frame one byte too long.
    h.FrameLength = static_cast<uint16_t>(144000 * h.BitRate / h.SampleRate + (h.Padding ? 1 : 0));
  }
  return h;
}

const char* MpegVersionText(int version) {
  static const char* const texts[] = {"Unknown", "1.0", "2.0", "2.5"};
  return version >= 0 && version <= 3 ? texts[version] : texts[0];
}

const char* MpegLayerText(int layer) {
  static const char* const texts[] = {"Unknown", "I", "II", "III"};
  return layer >= 0 && layer <= 3 ? texts[layer] : texts[0];
}

const char* MpegModeText(int mode) {
  static const char* const texts[] = {"Stereo", "Joint-Stereo", "Dual-Channel", "Single-Channel"};
  return mode >= 0 && mode <= 3 ? texts[mode] : "";
}

}  // namespace ripper
