// The PCM layout a sink plays: interleaved frames, 8-bit unsigned or 16-bit signed LE.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::audio {

struct PcmFormat {
  unsigned rate = 44100;
  unsigned channels = 2;
  unsigned bitsPerSample = 16;

  unsigned FrameBytes() const { return channels * (bitsPerSample / 8); }
  // Milliseconds that frames last at this rate (64-bit: long streams).
  std::uint64_t FramesToMs(std::uint64_t frames) const { return rate ? frames * 1000 / rate : 0; }
  friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// True for the layouts wave output accepts.
bool IsSupportedFormat(const PcmFormat& format);

}  // namespace platform::audio
