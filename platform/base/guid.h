// GUIDs with a literal form: MakeGuid("{BBE368E9-A9DA-4E68-A720-B693A1658DF9}").
#pragma once

#include <cstdint>
#include <string>

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID&;
using REFGUID = const GUID&;
using REFCLSID = const GUID&;

namespace guid_detail {
constexpr std::uint32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  throw "invalid hex digit in GUID literal";
}
constexpr std::uint32_t Hex(const char* s, int digits) {
  std::uint32_t v = 0;
  for (int i = 0; i < digits; ++i) v = (v << 4) | HexDigit(s[i]);
  return v;
}
}  // namespace guid_detail

// Accepts "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces required).
template <std::size_t N>
consteval GUID MakeGuid(const char (&s)[N]) {
  static_assert(N == 39, "GUID literal must be {8-4-4-4-12}");
  using guid_detail::Hex;
  if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
    throw "malformed GUID literal";
  GUID g{};
  g.Data1 = Hex(s + 1, 8);
  g.Data2 = static_cast<std::uint16_t>(Hex(s + 10, 4));
  g.Data3 = static_cast<std::uint16_t>(Hex(s + 15, 4));
  g.Data4[0] = static_cast<std::uint8_t>(Hex(s + 20, 2));
  g.Data4[1] = static_cast<std::uint8_t>(Hex(s + 22, 2));
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<std::uint8_t>(Hex(s + 25 + 2 * i, 2));
  return g;
}

// "{BBE368E9-A9DA-4E68-A720-B693A1658DF9}" form, upper case.
std::string GuidToString(const GUID& g);

inline constexpr GUID GUID_NULL{};
