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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
// The key's value, or nullopt when the file, section or key is missing.
std::optional<std::string> ReadProfileString(const std::filesystem::path& file,
                                             std::string_view section, std::string_view key);

// Key names of a section in file order (first spelling of duplicates).
std::vector<std::string> ReadProfileSectionKeys(const std::filesystem::path& file,
                                                std::string_view section);

// Section names in file order.
std::vector<std::string> ReadProfileSections(const std::filesystem::path& file);

// Writes (or, with nullopt, deletes) a key. False when the file could not be written;
// the old file is then left intact.
[[nodiscard]] bool WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, const std::optional<std::string_view>& value);

// Deletes a whole section. False when the file could not be written.
[[nodiscard]] bool DeleteProfileSection(const std::filesystem::path& file, std::string_view section);
}  // namespace platform
