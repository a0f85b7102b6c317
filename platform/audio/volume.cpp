#include "platform/audio/volume.h"

#include <atomic>
#include <cstring>

namespace platform::audio {
namespace {
std::atomic<DWORD> g_processVolume{kFullVolume};

// v in 0..0xFFFF; exact at both ends, rounds toward zero between.
int Scale(int sample, std::uint32_t v) { return static_cast<int>(static_cast<std::int64_t>(sample) * v / 0xFFFF); }
}  // namespace

void SetProcessVolume(DWORD volume) { g_processVolume.store(volume, std::memory_order_relaxed); }
DWORD GetProcessVolume() { return g_processVolume.load(std::memory_order_relaxed); }

void ApplyVolume(std::uint8_t* data, std::size_t frames, const PcmFormat& format, DWORD volume) {
  if (volume == kFullVolume || data == nullptr) return;
  const std::uint32_t gains[2] = {LOWORD(volume), HIWORD(volume)};
  const unsigned channels = format.channels;
  if (format.bitsPerSample == 8) {
    for (std::size_t f = 0; f < frames; ++f) {
      for (unsigned c = 0; c < channels; ++c) {
        std::uint8_t& s = data[f * channels + c];
        s = static_cast<std::uint8_t>(Scale(static_cast<int>(s) - 128, gains[c & 1]) + 128);
      }
    }
    return;
  }
  for (std::size_t f = 0; f < frames; ++f) {
    for (unsigned c = 0; c < channels; ++c) {
      std::uint8_t* p = data + (f * channels + c) * 2;
      std::int16_t s;
      std::memcpy(&s, p, 2);  // little-endian host
      s = static_cast<std::int16_t>(Scale(s, gains[c & 1]));
      std::memcpy(p, &s, 2);
    }
  }
}

}  // namespace platform::audio
