// Text settings files: one object per file path; every call reads or writes the file at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

// Hexadecimal text as the settings files store it: every character takes one hex place
// ("0x1F" reads 0x1F, "1 2" reads 0x102); only the last eight places survive.
std::uint32_t ParseHex(const char* text);

class CIniFile {
 public:
  explicit CIniFile(std::string path);
  virtual ~CIniFile() = default;

  // Copies the value (or the default, for a missing key; a null default is empty) into the
  // buffer of `size` bytes, cut without splitting a character. Returns the bytes copied.
  int GetString(const char* section, const char* key, char* buffer, int size, const char* defaultValue) const;
  std::string GetString(const char* section, const char* key, const char* defaultValue = "") const;
  // A null value deletes the key.
  BOOL WriteString(const char* section, const char* key, const char* value) const;

  // Empties `keys`, then fills it with the section's key names in file order.
  BOOL GetSectionKeys(const char* section, std::vector<std::string>& keys) const;

  int GetInt(const char* section, const char* key, int defaultValue) const;
  BOOL WriteInt(const char* section, const char* key, int value) const;
  DWORD GetHex(const char* section, const char* key, DWORD defaultValue) const;
  BOOL WriteHex(const char* section, const char* key, DWORD value) const;

  const std::string& GetPath() const { return path_; }

 private:
  std::string path_;
};
