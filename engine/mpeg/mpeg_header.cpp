/*
 * Decodes the four header bytes of an MPEG audio frame and derives the sample rate, bit rate,
 * frame length, side-information size and samples per frame from small lookup tables.
 * ParseFrameHeader writes a FrameHeader only after checking its fields, so the derived methods can
 * index the tables directly. FrameCountFits reuses the frame-length arithmetic to check a frame
 * count against a byte length.
 */
#include "engine/mpeg/mpeg_header.h"

namespace vplayer::mpeg {
namespace {
// MPEG-2 and 2.5 rates are the MPEG-1 rates shifted right by the version, so index 0 gives 44100,
// 22050 or 11025.
constexpr int kBaseRates[4] = {44100, 48000, 32000, 0};
// [class][index]: MPEG-1 Layer I, II, III; MPEG-2/2.5 Layer I; MPEG-2/2.5 Layers II and III.
constexpr int kBitrates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
}  // namespace

int VersionFromBits(int bits) {
  static constexpr int kMap[4] = {kMpeg25, kVersionReserved, kMpeg2, kMpeg1};
  return kMap[bits & 3];
}

int SampleRateOf(int version, int index) {
  if (version < 0 || version > 2 || index < 0 || index > 3) return 0;
  return kBaseRates[index] >> version;
}

int BitrateKbpsOf(int version, int layer, int index) {
  if (version < 0 || version > 2 || layer < 0 || layer > 2 || index < 0 || index > 15) return 0;
  // MPEG-2 and 2.5 share classes 3 and 4. For example, MPEG-2 Layer III with index 9 reads class 4
  // and gives 80.
  const int cls = version == kMpeg1 ? layer : (layer == kLayer1 ? 3 : 4);
  return kBitrates[cls][index];
}

int FrameHeader::SampleRate() const { return SampleRateOf(version, sampleRateIndex); }
int FrameHeader::BitrateKbps() const { return BitrateKbpsOf(version, layer, bitrateIndex); }

int FrameHeader::FrameBytes() const {
  const int rate = SampleRate();
  const int kbps = BitrateKbps();
  if (rate == 0 || kbps == 0) return 0;
  if (layer == kLayer1) return (12 * kbps * 1000 / rate + padding) * 4;
  // Low-sampling-frequency Layer III frames carry 576 samples, half of 1152, so the coefficient is
  // 72; MPEG-1 Layer III at 128 kbps and 44100 gives 144 * 128000 / 44100 = 417 plus padding.
  const int coefficient = (layer == kLayer3 && version != kMpeg1) ? 72 : 144;
  return coefficient * kbps * 1000 / rate + padding;
}

int FrameHeader::SideInfoBytes() const {
  if (version == kMpeg1) return mode == kMono ? 17 : 32;
  return mode == kMono ? 9 : 17;
}

int FrameHeader::SamplesPerFrame() const {
  if (layer == kLayer1) return 384;
  if (layer == kLayer3 && version != kMpeg1) return 576;
  return 1152;
}

bool ParseFrameHeader(const uint8_t* b, FrameHeader* h) {
  if (b[0] != 0xFF || b[1] < 0xE0) return false;
  FrameHeader r;
  r.version = VersionFromBits(b[1] >> 3);
  r.layer = 3 - ((b[1] >> 1) & 3);
  if (r.version == kVersionReserved || r.layer == 3) return false;
  if (r.version == kMpeg25 && r.layer != kLayer3) return false;
  r.protection = (b[1] & 1) == 0;
  r.bitrateIndex = b[2] >> 4;
  r.sampleRateIndex = (b[2] >> 2) & 3;
  r.padding = (b[2] >> 1) & 1;
  r.mode = b[3] >> 6;
  r.modeExtension = (b[3] >> 4) & 3;
  if (r.sampleRateIndex == 3 || r.bitrateIndex == 0 || r.bitrateIndex == 15) return false;
  *h = r;
  return true;
}

bool FrameCountFits(uint32_t frames, int64_t audioBytes, const FrameHeader& header) {
  FrameHeader bounds = header;
  bounds.bitrateIndex = 1;
  bounds.padding = 0;
  const int64_t shortest = bounds.FrameBytes();
  bounds.bitrateIndex = 14;
  bounds.padding = 1;
  const int64_t longest = bounds.FrameBytes();
  if (frames == 0 || shortest <= 0 || longest <= 0) return false;
  // For MPEG-1 Layer III at 44100 the bounds are 104 and 1045 bytes, so 1,045,000 audio bytes
  // accept 999 to 10049 frames.
  return int64_t{frames} <= audioBytes / shortest + 1 && int64_t{frames} + 1 >= audioBytes / longest;
}

}  // namespace vplayer::mpeg
