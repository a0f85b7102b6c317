// Video compressors over libavcodec, in the shape of a compressor manager: FourCC handlers
// with their information block, quality flags and option table. Only compressors whose
// encoder this libavcodec has are listed.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/media/codecs/codec_state.h"
#include "platform/media/codecs/encoder_lookup.h"
#include "platform/media/core/writer_interfaces.h"

// How a 0..1 quality reaches the encoder.
enum class QualityScale { None, QScale, Crf };

struct VideoCompressorSpec {
  DWORD fourcc;
  const char* encoder;
  const char* name;         // short name (ICINFO szName)
  const char* description;  // ICINFO szDescription, the friendly name
  DWORD flags;              // VIDCF_*
  QualityScale quality;
  std::vector<CodecOptionSpec> options;
};

// Every compressor this code knows, in listing order (DIV3, DIV4, MP42, XVID, H264, MJPG,
// MSVC, cvid, HFYU).
std::span<const VideoCompressorSpec> KnownVideoCompressors();
// Those whose encoder exists.
std::vector<const VideoCompressorSpec*> EnumerateVideoCompressors(const EncoderLookup& has = LibavcodecHasEncoder);
// Those an installation offers, decided per compressor (tests describe other installations).
std::vector<const VideoCompressorSpec*> EnumerateVideoCompressorsWhere(
    const std::function<bool(const VideoCompressorSpec&)>& installed);
// By FourCC, letter case ignored; null when unknown.
const VideoCompressorSpec* FindVideoCompressorSpec(DWORD fourcc);
bool SameFourCC(DWORD a, DWORD b);
ICINFO MakeCompressorInfo(const VideoCompressorSpec& spec);
// The option values a fresh compressor starts with.
CodecOptionValues DefaultOptionValues(const VideoCompressorSpec& spec);

// Option keys.
inline constexpr const char* kOptionRateMode = "ratemode";  // 0 quality, 1 data rate
inline constexpr const char* kOptionDataRate = "datarate";  // kbit/s
inline constexpr const char* kOptionKeyInterval = "keyint"; // frames; 0: the encoder's own
inline constexpr const char* kOptionPreset = "preset";      // index into the preset names
