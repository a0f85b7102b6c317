// The PCM layout a sink plays: interleaved little-endian frames of 8-bit unsigned, 16-, 24-
// or 32-bit signed integer, or 32-bit float samples, 1 to 8 channels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::audio {

struct PcmFormat {
  unsigned rate = 44100;
  unsigned channels = 2;
  unsigned bitsPerSample = 16;
  bool isFloat = false;  // 32-bit IEEE float samples, full scale +-1.0

  unsigned FrameBytes() const { return channels * (bitsPerSample / 8); }
  // Milliseconds that frames last at this rate (64-bit: long streams).
  std::uint64_t FramesToMs(std::uint64_t frames) const { return rate ? frames * 1000 / rate : 0; }
  friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// True for the layouts wave output accepts.
bool IsSupportedFormat(const PcmFormat& format);

}  // namespace platform::audio
