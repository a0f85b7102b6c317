// Wave formats: WAVEFORMATEX is an 18-byte header; a whole format is that header followed by
// cbSize bytes that belong to the format tag (ADPCM coefficients, MPEG layer fields...).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/win_types.h"

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_ADPCM = 2;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr WORD WAVE_FORMAT_ALAW = 6;
constexpr WORD WAVE_FORMAT_MULAW = 7;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x11;
constexpr WORD WAVE_FORMAT_GSM610 = 0x31;
constexpr WORD WAVE_FORMAT_MPEG = 0x50;
constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x55;

#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag = WAVE_FORMAT_PCM;
  WORD nChannels = 0;
  DWORD nSamplesPerSec = 0;
  DWORD nAvgBytesPerSec = 0;
  WORD nBlockAlign = 0;
  WORD wBitsPerSample = 0;
  WORD cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "the header is 18 bytes on disk and in format blocks");

// The PCM header without cbSize, as some files and callers give it.
inline constexpr std::size_t kPcmWaveFormatSize = 16;

// 18 + cbSize: the size of the whole format that starts with `header`.
inline std::size_t WaveFormatSize(const WAVEFORMATEX& header) { return sizeof(WAVEFORMATEX) + header.cbSize; }

// Copies a whole format out of a block of `size` bytes: 18 + cbSize bytes, or a 16-byte PCM
// header completed with cbSize 0. Empty when the block is shorter than the format it announces.
std::vector<BYTE> CopyWaveFormat(const void* block, std::size_t size);
