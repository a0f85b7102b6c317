// Win32-style vocabulary used throughout the suite's code.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using REFERENCE_TIME = std::int64_t;  // 100 ns units
using HRESULT = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

#ifndef TRUE
// Guarded so that a definition from another header takes precedence.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A window handle: pointer-sized and opaque. Registered by the window layer.
struct HWND__;
using HWND = HWND__*;

constexpr HRESULT S_OK = 0;
// S_FALSE is positive, so it still counts as success for SUCCEEDED.
constexpr HRESULT S_FALSE = 1;
// Failure codes have the high bit set, so once cast to the signed HRESULT they are negative, which
// is what FAILED tests.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
  // Width and Height are not normalized: left 10 with right 4 gives -6.
  constexpr LONG Width() const { return right - left; }
  constexpr LONG Height() const { return bottom - top; }
  // Defaulted equality compares all four edges.
  friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

// LOWORD and HIWORD take the two 16-bit halves of the low 32 bits. MAKELONG(3, 5) is 0x00050003,
// whose LOWORD is 3 and HIWORD is 5.
constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
// Red is the low byte, green bits 8–15 and blue bits 16–23, so RGB(1, 2, 3) is 0x030201.
constexpr BYTE GetRValue(DWORD rgb) { return static_cast<BYTE>(rgb & 0xFF); }
constexpr BYTE GetGValue(DWORD rgb) { return static_cast<BYTE>((rgb >> 8) & 0xFF); }
constexpr BYTE GetBValue(DWORD rgb) { return static_cast<BYTE>((rgb >> 16) & 0xFF); }
using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// Window message numbers live in their own header, included here so every user of the
// types has them.
#include "platform/base/window_messages.h"
