// Media types: major/sub/format type identifiers, format blocks and the media type value.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/guid.h"
#include "platform/base/win_types.h"
#include "platform/base/wave_format.h"

// Major types.
inline constexpr GUID MEDIATYPE_Video = MakeGuid("{73646976-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIATYPE_Audio = MakeGuid("{73647561-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIATYPE_Stream = MakeGuid("{E436EB83-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIATYPE_Midi = MakeGuid("{7364696D-0000-0010-8000-00AA00389B71}");

// Subtypes. Compressed streams carry the subtype MEDIASUBTYPE_FFmpegCodec and a codec block.
inline constexpr GUID MEDIASUBTYPE_PCM = MakeGuid("{00000001-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIASUBTYPE_RGB24 = MakeGuid("{E436EB7D-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB32 = MakeGuid("{E436EB7E-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_I420 = MakeGuid("{30323449-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIASUBTYPE_FFmpegCodec = MakeGuid("{5B1C6E2A-3F0D-4C8E-9A71-2D64B0C4E913}");
inline constexpr GUID MEDIASUBTYPE_NULL = GUID{};

// Format types.
inline constexpr GUID FORMAT_None = MakeGuid("{0F6417D6-C318-11D0-A43F-00A0C9223196}");
inline constexpr GUID FORMAT_WaveFormatEx = MakeGuid("{05589F81-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_VideoInfo = MakeGuid("{05589F80-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_FFmpegCodec = MakeGuid("{A3E1F27C-95B4-4E0B-8C2F-71D9C05E6A48}");

inline constexpr DWORD BI_RGB = 0;

#pragma pack(push, 1)

struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // positive: bottom-up rows
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = BI_RGB;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};

struct BITMAPFILEHEADER {
  WORD bfType = 0x4D42;
  DWORD bfSize = 0;
  WORD bfReserved1 = 0;
  WORD bfReserved2 = 0;
  DWORD bfOffBits = 54;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct VIDEOINFOHEADER {
  RECT rcSource{};
  RECT rcTarget{};
  DWORD dwBitRate = 0;
  DWORD dwBitErrorRate = 0;
  REFERENCE_TIME AvgTimePerFrame = 0;  // 100 ns units
  BITMAPINFOHEADER bmiHeader{};
};

// Codec parameters of a compressed stream, owned by the demultiplexer's side (ffmpeg/codec_block.h).
struct CodecBlock;

// A media type value. The format block is kept as bytes (WAVEFORMATEX, VIDEOINFOHEADER) or,
// for compressed streams, as a shared codec block.
class CMediaType {
 public:
  GUID majortype{};
  GUID subtype{};
  bool bFixedSizeSamples = true;
  bool bTemporalCompression = false;
  ULONG lSampleSize = 0;
  GUID formattype = FORMAT_None;
  std::vector<BYTE> format;
  std::shared_ptr<const CodecBlock> codec;

  CMediaType() = default;
  CMediaType(const GUID& major, const GUID& sub) : majortype(major), subtype(sub) {}

  template <typename T>
  void SetFormat(const GUID& type, const T& block) {
    formattype = type;
    format.resize(sizeof(T));
    std::memcpy(format.data(), &block, sizeof(T));
  }
  // The format block as T, or null when it is of another size.
  template <typename T>
  const T* FormatAs() const {
    return format.size() >= sizeof(T) ? reinterpret_cast<const T*>(format.data()) : nullptr;
  }
  // The 18-byte header of a wave format block (its extra bytes follow it in `format`).
  const WAVEFORMATEX* Wave() const {
    return formattype == FORMAT_WaveFormatEx ? FormatAs<WAVEFORMATEX>() : nullptr;
  }
  // A copy of the whole wave format (18 + cbSize bytes); empty when the block is none or
  // shorter than it announces.
  std::vector<BYTE> WaveFormat() const;
  // Makes the format block a copy of the whole format (18 + cbSize bytes) in `block`;
  // false, and nothing changed, when `block` is shorter than it announces.
  bool SetWaveFormat(const void* block, std::size_t size);
  const VIDEOINFOHEADER* VideoInfo() const {
    return formattype == FORMAT_VideoInfo ? FormatAs<VIDEOINFOHEADER>() : nullptr;
  }
  // Major and subtype equal, GUID_NULL in either side matching anything.
  bool MatchesPartial(const CMediaType& other) const;
  friend bool operator==(const CMediaType& a, const CMediaType& b);
};

// Builders for the uncompressed types the filters exchange.
CMediaType MakePcmType(int channels, int sampleRate, int bitsPerSample);
// Bottom-up DIB when height > 0.
CMediaType MakeRgbType(const GUID& subtype, int width, int height, REFERENCE_TIME timePerFrame);
