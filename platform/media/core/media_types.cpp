/*
 * Implements the comparisons and wave-format access of CMediaType, and builders for PCM audio and
 * RGB video types. Format blocks are kept as raw bytes in `format`, so the builders fill a header
 * struct and copy it in through SetFormat, and equality compares those bytes directly.
 */
#include "platform/media/core/media_types.h"

#include <cstring>

bool CMediaType::MatchesPartial(const CMediaType& other) const {
  // A null GUID on either side acts as a wildcard; formattype and format are not compared.
  auto same = [](const GUID& a, const GUID& b) { return a == GUID{} || b == GUID{} || a == b; };
  return same(majortype, other.majortype) && same(subtype, other.subtype);
}

bool operator==(const CMediaType& a, const CMediaType& b) {
  // `codec` is compared as a shared_ptr, so two separately made but identical codec blocks differ.
  return a.majortype == b.majortype && a.subtype == b.subtype && a.formattype == b.formattype &&
         a.format == b.format && a.codec == b.codec;
}

std::vector<BYTE> CMediaType::WaveFormat() const {
  if (formattype != FORMAT_WaveFormatEx) return {};
  return CopyWaveFormat(format.data(), format.size());
}

bool CMediaType::SetWaveFormat(const void* block, std::size_t size) {
  // Assigning only after the copy succeeds leaves the type unchanged on failure.
  std::vector<BYTE> whole = CopyWaveFormat(block, size);
  if (whole.empty()) return false;
  formattype = FORMAT_WaveFormatEx;
  format = std::move(whole);
  return true;
}

CMediaType MakePcmType(int channels, int sampleRate, int bitsPerSample) {
  CMediaType mt(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  WAVEFORMATEX wf;
  std::memset(static_cast<void*>(&wf), 0, sizeof wf);  // the block is compared byte for byte, padding included
  wf.wFormatTag = WAVE_FORMAT_PCM;
  wf.nChannels = static_cast<WORD>(channels);
  wf.nSamplesPerSec = static_cast<DWORD>(sampleRate);
  wf.wBitsPerSample = static_cast<WORD>(bitsPerSample);
  // E.g. 2 channels of 16 bits give 4 bytes per block; at 48000 Hz that is 192000 bytes a second.
  wf.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
  wf.nAvgBytesPerSec = wf.nBlockAlign * wf.nSamplesPerSec;
  mt.SetFormat(FORMAT_WaveFormatEx, wf);
  mt.lSampleSize = wf.nBlockAlign;
  return mt;
}

CMediaType MakeRgbType(const GUID& subtype, int width, int height, REFERENCE_TIME timePerFrame) {
  CMediaType mt(MEDIATYPE_Video, subtype);
  VIDEOINFOHEADER vih;
  // Any subtype other than RGB32 is built as 24-bit.
  const int bits = subtype == MEDIASUBTYPE_RGB32 ? 32 : 24;
  const int absHeight = height < 0 ? -height : height;
  vih.rcSource = RECT{0, 0, width, absHeight};
  vih.rcTarget = vih.rcSource;
  vih.AvgTimePerFrame = timePerFrame;
  vih.bmiHeader.biWidth = width;
  vih.bmiHeader.biHeight = height;
  vih.bmiHeader.biBitCount = static_cast<WORD>(bits);
  // Rows are padded to 4 bytes: width 101 at 24 bits is 303 bytes, rounded up to 304.
  const DWORD stride = static_cast<DWORD>(((width * bits / 8) + 3) & ~3);
  vih.bmiHeader.biSizeImage = stride * static_cast<DWORD>(absHeight);
  mt.SetFormat(FORMAT_VideoInfo, vih);
  mt.lSampleSize = vih.bmiHeader.biSizeImage;
  return mt;
}
