/*
 * Gives string, integer, hex and key-list access to one settings file through the platform profile
 * reader and writer. The number getters read the text into a fixed buffer and parse it. The number
 * writers format text and go through WriteString, so every write is checked and logged in one
 * place.
 */
#include "toolkit/core/ini_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/base/log.h"
#include "platform/base/profile.h"
#include "platform/base/text_encoding.h"

namespace {
// Room the key-name listing has, as the settings files were always read through.
constexpr std::size_t kKeyListBytes = 16384;
constexpr int kNumberTextBytes = 256;
}  // namespace

// A null pointer or empty text reads 0. Each character shifts the result left by four bits even
// when it is not a hex digit, which is why the last eight places are the only ones kept.
std::uint32_t ParseHex(const char* text) {
  std::uint32_t result = 0;
  for (const char* p = text; p && *p; ++p) {
    result <<= 4;
    const char c = *p;
    if (c >= '0' && c <= '9')
      result += static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      result += static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      result += static_cast<std::uint32_t>(c - 'A' + 10);
  }
  return result;
}

CIniFile::CIniFile(std::string path) : path_(std::move(path)) {}

int CIniFile::GetString(const char* section, const char* key, char* buffer, int size,
                        const char* defaultValue) const {
  // With no buffer or no room, nothing is copied and the result is 0 bytes.
  if (buffer == nullptr || size <= 0) return 0;
  const std::string value = GetString(section, key, defaultValue ? defaultValue : "");
  return static_cast<int>(platform::CopyUtf8(buffer, static_cast<std::size_t>(size), value));
}

std::string CIniFile::GetString(const char* section, const char* key, const char* defaultValue) const {
  if (section && key) {
    // Only a missing key (nullopt) falls back to the default; a key that is present but empty is
    // returned as an empty string.
    if (auto value = platform::ReadProfileString(path_, section, key)) return *value;
  }
  return defaultValue ? defaultValue : "";
}

BOOL CIniFile::WriteString(const char* section, const char* key, const char* value) const {
  if (!section || !key) return FALSE;
  std::optional<std::string_view> text;
  if (value) text = value;
  // A null value goes through as nullopt, which is how the key gets removed.
  if (platform::WriteProfileString(path_, section, key, text)) return TRUE;
  // The file's own failure (if any) is logged where it happens; a refused entry only here.
  MORVANE_LOG(profile, Error, "%s: [%s] %s: not written (a line break or entry syntax in it, or the file's error)",
              path_.c_str(), section, key);
  return FALSE;
}

BOOL CIniFile::GetSectionKeys(const char* section, std::vector<std::string>& keys) const {
  keys.clear();
  if (!section) return FALSE;
  std::size_t used = 0;
  for (std::string& name : platform::ReadProfileSectionKeys(path_, section)) {
    used += name.size() + 1;
    // Each name counts its length plus one separator byte. With names of 9 bytes, 10 are counted
    // per name, so the 1638th name brings the total to 16380 and is still kept; the 1639th reaches
    // 16390, at or past 16384, and listing stops there.
    if (used >= kKeyListBytes) break;  // names beyond the listing's room are not returned
    keys.push_back(std::move(name));
  }
  // An existing section with no keys also reports FALSE.
  return keys.empty() ? FALSE : TRUE;
}

int CIniFile::GetInt(const char* section, const char* key, int defaultValue) const {
  char text[kNumberTextBytes] = {};
  // A missing key and an empty value both copy 0 bytes, so both give the default.
  if (GetString(section, key, text, kNumberTextBytes, nullptr) == 0) return defaultValue;
  errno = 0;
  // Leading digits are read; text that does not start with a number reads 0, not the default.
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

BOOL CIniFile::WriteInt(const char* section, const char* key, int value) const {
  char text[16];
  // Sixteen bytes hold the longest int text, "-2147483648", which is 11 characters plus its NUL.
  std::snprintf(text, sizeof text, "%d", value);
  return WriteString(section, key, text);
}

DWORD CIniFile::GetHex(const char* section, const char* key, DWORD defaultValue) const {
  char text[kNumberTextBytes] = {};
  if (GetString(section, key, text, kNumberTextBytes, nullptr) == 0) return defaultValue;
  return ParseHex(text);
}

BOOL CIniFile::WriteHex(const char* section, const char* key, DWORD value) const {
  char text[16];
  // Writes eight zero-padded upper-case hex places: 255 is written as 000000FF.
  std::snprintf(text, sizeof text, "%8.8X", static_cast<unsigned>(value));
  return WriteString(section, key, text);
}
