// The per-process output volume: low word left, high word right, 0..0xFFFF each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audio/pcm_format.h"
#include "platform/base/win_types.h"

namespace platform::audio {

constexpr DWORD kFullVolume = 0xFFFFFFFFu;

void SetProcessVolume(DWORD volume);
DWORD GetProcessVolume();

// Both volumes applied one after the other, as one pair of words.
DWORD CombineVolumes(DWORD first, DWORD second);

// Scales interleaved PCM in place by the two volume words: channel 0 by the left word,
// channel 1 by the right one, further channels by their mean (mono uses the left word).
// 8-bit samples are unsigned around 128; others signed little-endian or 32-bit float.
void ApplyVolume(std::uint8_t* data, std::size_t frames, const PcmFormat& format, DWORD volume);

}  // namespace platform::audio
