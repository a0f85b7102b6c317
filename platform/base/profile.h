// The private-profile (INI) engine. Every call reads or writes the file on disk at once.
//
// Reading: section and key names compare without case and are trimmed; the first of
// duplicate keys wins; ';' starts a comment only at the start of a line; a value of two or
// more characters in matching quotes is returned without them.
// Writing: read-modify-write under an exclusive flock, through a temporary file renamed
// over the old one; the rest of the file keeps its spelling, order, comments, blank lines,
// line endings and encoding (a GB18030 file stays GB18030). New files are UTF-8.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/profile_document.h"

namespace platform {
// The key's value, or nullopt when the file, section or key is missing.
std::optional<std::string> ReadProfileString(const std::filesystem::path& file,
                                             std::string_view section, std::string_view key);

// Key names of a section in file order (first spelling of duplicates).
std::vector<std::string> ReadProfileSectionKeys(const std::filesystem::path& file,
                                                std::string_view section);

// Writes (or, with nullopt, deletes) a key. False when the file could not be written;
// the old file is then left intact.
[[nodiscard]] bool WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, const std::optional<std::string_view>& value);

// The whole file, parsed once (an empty document when it is missing or cannot be read).
ProfileDocument ReadProfile(const std::filesystem::path& file);

// One read-modify-write of the file for any number of changes: `edit` changes the document
// and returns whether it changed anything. Nothing is written when it did not; a missing
// file is created only when the edit changes its empty document. False when the file could
// not be written; the old file is then left intact.
[[nodiscard]] bool EditProfile(const std::filesystem::path& file,
                               const std::function<bool(ProfileDocument&)>& edit);

// Sets (or with nullopt removes) a key in `doc` under the rules of WriteProfileString: an
// entry that could not be read back, or a value the file's encoding cannot hold, is refused
// (false) and leaves the document as it was. `changed` turns true when the document changed.
bool SetProfileEntry(ProfileDocument& doc, std::string_view section, std::string_view key,
                     const std::optional<std::string_view>& value, bool& changed);

struct ProfileEntry {
  std::string_view section;
  std::string_view key;
  std::optional<std::string_view> value;  // nullopt removes the key
};
// Writes the entries in order with one edit of the file. False when an entry was refused
// (the others are written) or the file could not be written.
[[nodiscard]] bool WriteProfileEntries(const std::filesystem::path& file, std::initializer_list<ProfileEntry> entries);

}  // namespace platform
