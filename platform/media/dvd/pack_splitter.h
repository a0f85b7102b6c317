// Splits one 2048-byte DVD pack into its PES payloads: video (0xE0), MPEG audio (0xC0..0xC7)
// and the sub-streams of private stream 1 (AC-3 0x80.., DTS 0x88.., LPCM 0xA0.., sub-pictures
// 0x20..0x3F), with their presentation time stamps (90 kHz). Padding, navigation and other
// streams are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::media::dvd {

struct PesPayload {
  int streamId = 0;               // 0xE0 video; 0xC0+n MPEG audio; private sub-stream id otherwise
  std::optional<std::int64_t> pts;
  std::span<const std::uint8_t> data;  // the elementary stream bytes (sub-stream headers removed)
  // LPCM only: the sample rate, channel count and bits per sample of its header.
  int lpcmRate = 0, lpcmChannels = 0, lpcmBits = 0;
};

struct SplitResult {
  std::vector<PesPayload> payloads;
  bool scrambled = false;  // a payload is encrypted: it cannot be played without keys
  bool damaged = false;    // the pack is not a valid MPEG-2 program stream pack
};

SplitResult SplitPack(std::span<const std::uint8_t> pack);

}  // namespace platform::media::dvd
