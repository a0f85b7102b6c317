/*
 * Holds the process-wide volume and scales interleaved PCM by it in place. The volume is one DWORD
 * in an atomic, read and written with relaxed order, so it orders no other memory. ApplyVolume
 * picks a gain per channel from the two words. ScaleSample decodes each sample by bit depth,
 * multiplies it by gain / 0xFFFF and writes it back. CombineVolumes multiplies two volumes word by
 * word with the same scale.
 */
#include "platform/audio/volume.h"

#include <atomic>
#include <cstring>

namespace platform::audio {
namespace {
// Starts at full volume, so ApplyVolume leaves data alone until a volume is set.
std::atomic<DWORD> g_processVolume{kFullVolume};

// v in 0..0xFFFF; exact at both ends, rounds toward zero between.
std::int64_t Scale(std::int64_t sample, std::uint32_t v) { return sample * v / 0xFFFF; }

std::int32_t ReadInt24(const std::uint8_t* p) {
  const std::uint32_t u = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
  // Moves bit 23 to the sign bit and shifts arithmetically back: bytes 00 00 80 give -8388608.
  return static_cast<std::int32_t>(u << 8) >> 8;
}

void WriteInt24(std::uint8_t* p, std::int32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
}

// Scales one sample in place (little-endian host).
void ScaleSample(std::uint8_t* p, const PcmFormat& format, std::uint32_t gain) {
  switch (format.bitsPerSample) {
    case 8:
      *p = static_cast<std::uint8_t>(Scale(static_cast<int>(*p) - 128, gain) + 128);
      break;
    case 16: {
      std::int16_t s;
      std::memcpy(&s, p, 2);
      s = static_cast<std::int16_t>(Scale(s, gain));
      std::memcpy(p, &s, 2);
      break;
    }
    case 24:
      WriteInt24(p, static_cast<std::int32_t>(Scale(ReadInt24(p), gain)));
      break;
    case 32:
      if (format.isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        f = static_cast<float>(f * (static_cast<double>(gain) / 0xFFFF));
        std::memcpy(p, &f, 4);
      } else {
        std::int32_t s;
        std::memcpy(&s, p, 4);
        s = static_cast<std::int32_t>(Scale(s, gain));
        std::memcpy(p, &s, 4);
      }
      break;
    // Other depths pass through unscaled.
    default:
      break;
  }
}
}  // namespace

void SetProcessVolume(DWORD volume) { g_processVolume.store(volume, std::memory_order_relaxed); }
DWORD GetProcessVolume() { return g_processVolume.load(std::memory_order_relaxed); }

DWORD CombineVolumes(DWORD first, DWORD second) {
  // Each pair of words is multiplied and renormalised: 0x8000 and 0x8000 give 16384.25, truncated
  // to 0x4000.
  const auto word = [](std::uint32_t a, std::uint32_t b) { return static_cast<DWORD>(a * b / 0xFFFF); };
  return word(LOWORD(first), LOWORD(second)) | (word(HIWORD(first), HIWORD(second)) << 16);
}

void ApplyVolume(std::uint8_t* data, std::size_t frames, const PcmFormat& format, DWORD volume) {
  // Full volume would leave every sample unchanged, so it skips the walk over the data.
  if (volume == kFullVolume || data == nullptr) return;
  const std::uint32_t left = LOWORD(volume), right = HIWORD(volume);
  // Channels past the second use the mean: left 0xFFFF and right 0 give 0x7FFF.
  const std::uint32_t others = (left + right) / 2;
  const unsigned sampleBytes = format.bitsPerSample / 8;
  for (std::size_t f = 0; f < frames; ++f) {
    for (unsigned c = 0; c < format.channels; ++c) {
      const std::uint32_t gain = c == 0 ? left : c == 1 ? right : others;
      // A sample's offset is (frame * channels + channel) * bytes per sample.
      ScaleSample(data + (f * format.channels + c) * sampleBytes, format, gain);
    }
  }
}

}  // namespace platform::audio
