// Interfaces of writing graphs: file sinks, the byte stream a writer's pin offers, stream
// configuration of encoder pins, video compression settings, compressor driver access, and
// the identifiers of the multiplexer, the file writer and the compressor categories.
#pragma once

#include <string>
#include <vector>

#include "platform/base/com.h"
#include "platform/base/guid.h"
#include "platform/base/win_types.h"
#include "platform/media/core/media_types.h"

inline constexpr CLSID CLSID_AviDest = MakeGuid("{E2510970-F137-11CE-8B67-00AA00A3F1A6}");
inline constexpr CLSID CLSID_FileWriter = MakeGuid("{8596E5F0-0DA5-11D0-BD21-00A0C911CE86}");
inline constexpr CLSID CLSID_AudioCompressorCategory = MakeGuid("{33D9A761-90C8-11D0-BD43-00A0C911CE86}");
inline constexpr CLSID CLSID_VideoCompressorCategory = MakeGuid("{33D9A760-90C8-11D0-BD43-00A0C911CE86}");

inline constexpr IID IID_IFileSinkFilter = MakeGuid("{A2104830-7C70-11CF-8BCE-00AA00A3F1A6}");
inline constexpr IID IID_IStream = MakeGuid("{0000000C-0000-0000-C000-000000000046}");
inline constexpr IID IID_IAMStreamConfig = MakeGuid("{C6E13340-30AC-11D0-A18C-00A0C9118956}");
inline constexpr IID IID_IAMVideoCompression = MakeGuid("{C6E13343-30AC-11D0-A18C-00A0C9118956}");
inline constexpr IID IID_IAMVfwCompressDialogs = MakeGuid("{D8D715A3-6E5E-11D0-B3F0-00AA003761C5}");

// The failure of a system call as a result (errno in the low 16 bits).
constexpr HRESULT HResultFromErrno(int error) {
  return error == 0 ? E_FAIL : static_cast<HRESULT>(0x80070000u | (static_cast<unsigned>(error) & 0xFFFFu));
}

// The system error a result made by HResultFromErrno carries; 0 for any other result.
constexpr int ErrnoOfHResult(HRESULT hr) {
  const auto bits = static_cast<unsigned>(hr);
  return (bits & 0xFFFF0000u) == 0x80070000u ? static_cast<int>(bits & 0xFFFFu) : 0;
}

struct IFileSinkFilter : IUnknown {
  // UTF-8 path; `mt` may be null.
  virtual HRESULT SetFileName(const char* fileName, const CMediaType* mt) = 0;
  // The name set last (empty when none) and a zeroed media type.
  virtual HRESULT GetCurFile(std::string* fileName, CMediaType* mt) = 0;

 protected:
  ~IFileSinkFilter() = default;
};

enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

// Random-access writing into the file behind a writer's input pin.
struct IStream : IUnknown {
  virtual HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) = 0;
  virtual HRESULT Write(const void* data, ULONG length, ULONG* written) = 0;

 protected:
  ~IStream() = default;
};

// The formats an encoder's output pin can produce. Capability blocks are not modelled: the
// media type of a capability is what callers read and change.
struct IAMStreamConfig : IUnknown {
  // SetFormat on a connected pin reconnects the pin downstream with the new type.
  virtual HRESULT SetFormat(const CMediaType* mt) = 0;
  virtual HRESULT GetFormat(CMediaType* mt) = 0;
  virtual HRESULT GetNumberOfCapabilities(int* count, int* size) = 0;
  virtual HRESULT GetStreamCaps(int index, CMediaType* mt, BYTE* caps) = 0;

 protected:
  ~IAMStreamConfig() = default;
};

struct IAMVideoCompression : IUnknown {
  virtual HRESULT put_KeyFrameRate(LONG rate) = 0;  // frames between key frames; 0: the codec's own
  virtual HRESULT get_KeyFrameRate(LONG* rate) = 0;
  // 0.0 .. 1.0; E_NOTIMPL for a codec without a quality setting.
  virtual HRESULT put_Quality(double quality) = 0;
  virtual HRESULT get_Quality(double* quality) = 0;

 protected:
  ~IAMVideoCompression() = default;
};

// Compressor driver messages and records.
inline constexpr int ICM_SETSTATE = 0x5001;
inline constexpr int ICM_GETINFO = 0x5002;
inline constexpr int ICM_GETSTATE = 0x5000;
inline constexpr int ICM_CONFIGURE = 0x500A;
inline constexpr LONG ICERR_OK = 0;
inline constexpr LONG ICERR_UNSUPPORTED = -1;
inline constexpr LONG ICERR_BADFORMAT = -2;
inline constexpr DWORD VIDCF_QUALITY = 0x0001;
inline constexpr DWORD VIDCF_CRUNCH = 0x0002;
inline constexpr DWORD VIDCF_TEMPORAL = 0x0004;
inline constexpr DWORD VIDCF_FASTTEMPORALC = 0x0020;

constexpr DWORD MakeFourCC(char a, char b, char c, char d) {
  return static_cast<DWORD>(static_cast<BYTE>(a)) | static_cast<DWORD>(static_cast<BYTE>(b)) << 8 |
         static_cast<DWORD>(static_cast<BYTE>(c)) << 16 | static_cast<DWORD>(static_cast<BYTE>(d)) << 24;
}
inline constexpr DWORD ICTYPE_VIDEO = MakeFourCC('v', 'i', 'd', 'c');

// The compressor information block (568 bytes).
struct ICINFO {
  DWORD dwSize = sizeof(ICINFO);
  DWORD fccType = ICTYPE_VIDEO;
  DWORD fccHandler = 0;
  DWORD dwFlags = 0;
  DWORD dwVersion = 0;
  DWORD dwVersionICM = 0x0104;
  char16_t szName[16]{};
  char16_t szDescription[128]{};
  char16_t szDriver[128]{};
};
static_assert(sizeof(ICINFO) == 568);

// Driver access of a compressor filter.
struct IAMVfwCompressDialogs : IUnknown {
  // Shows the compressor's configuration dialog owned by `parent`; with `query` only
  // answers whether it has one (S_OK or S_FALSE).
  virtual HRESULT ShowDialog(bool query, HWND parent) = 0;
  // The driver's state block: with null `state` only its size.
  virtual HRESULT GetState(void* state, int* size) = 0;
  virtual HRESULT SetState(const void* state, int size) = 0;
  // ICM_GETINFO (p1: ICINFO*, p2: its size), ICM_GETSTATE, ICM_SETSTATE (p1: block, p2: size).
  virtual LONG SendDriverMessage(int message, std::intptr_t param1, std::intptr_t param2) = 0;

 protected:
  ~IAMVfwCompressDialogs() = default;
};
