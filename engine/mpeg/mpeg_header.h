// MPEG audio frame headers: the version, layer, rate and bit-rate tables and frame sizes.
#pragma once

#include <cstdint>

namespace vplayer::mpeg {

enum Version : int { kMpeg1 = 0, kMpeg2 = 1, kMpeg25 = 2, kVersionReserved = 3 };
enum Layer : int { kLayer1 = 0, kLayer2 = 1, kLayer3 = 2 };
enum Mode : int { kStereo = 0, kJointStereo = 1, kDualChannel = 2, kMono = 3 };

struct FrameHeader {
  int version = kVersionReserved;
  int layer = 0;
  bool protection = false;  // a 16-bit CRC follows the header
  int bitrateIndex = 0;
  int sampleRateIndex = 3;
  int padding = 0;
  int mode = 0;
  int modeExtension = 0;

  int Channels() const { return mode == kMono ? 1 : 2; }
  int SampleRate() const;
  int BitrateKbps() const;
  // Whole frame length in bytes (0 for free format or an invalid header).
  int FrameBytes() const;
  // Side information bytes of a Layer III frame.
  int SideInfoBytes() const;
  // Sample frames one frame carries.
  int SamplesPerFrame() const;
};

// Version index from the two version bits: 00, 01, 10, 11 -> 2, 3, 1, 0.
int VersionFromBits(int bits);
int SampleRateOf(int version, int sampleRateIndex);
int BitrateKbpsOf(int version, int layer, int bitrateIndex);

// Parses four header bytes; false unless sync, version, layer, rate and bit rate are usable
// (bit-rate index 0 and 15 refused, MPEG 2.5 only with Layer III).
bool ParseFrameHeader(const uint8_t* bytes, FrameHeader* header);

// Whether `frames` frames of the layer, version and rate of `header` can fill `audioBytes`:
// no frame is shorter than at the lowest bit rate nor longer than at the highest, so a tag
// frame's count outside those bounds is damaged (or counts only part of the file).
bool FrameCountFits(uint32_t frames, int64_t audioBytes, const FrameHeader& header);

// Bytes of junk between two frames that readers of a file's first frames step over.
inline constexpr int kMaxBytesBetweenFrames = 127;

}  // namespace vplayer::mpeg
