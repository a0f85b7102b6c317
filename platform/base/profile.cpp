#include "platform/base/profile.h"

#include <fstream>
#include <sstream>

#include "platform/base/file_rewrite.h"
#include "platform/base/profile_document.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::optional<std::string> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool ContainsLineBreak(std::string_view s) { return s.find_first_of("\r\n", 0) != std::string_view::npos || s.find('\0') != std::string_view::npos; }

// A key that would read as a comment or a section header: it could never be read back.
bool IsLineSyntax(std::string_view key) {
  const std::size_t first = key.find_first_not_of(" \t\v\f");
  return first != std::string_view::npos && (key[first] == ';' || key[first] == '[');
}

// A line break would split the entry and could plant other keys in the file.
bool IsWritableEntry(std::string_view section, std::string_view key, const std::optional<std::string_view>& value) {
  return !section.empty() && !key.empty() && !ContainsLineBreak(section) && !ContainsLineBreak(key) &&
         !(value && ContainsLineBreak(*value)) && key.find('=') == std::string_view::npos &&
         section.find(']') == std::string_view::npos && !IsLineSyntax(key);
}

// Read-modify-write of one file under its lock (see RewriteFile). False when the file could
// not be written or an edited line cannot be written in the file's encoding.
bool EditFile(const fs::path& file, const std::function<bool(ProfileDocument&)>& edit) {
  bool unwritable = false;
  const RewriteOutcome outcome = RewriteFile(file, [&](const std::string& bytes) -> std::optional<std::string> {
    ProfileDocument doc = ProfileDocument::Parse(bytes);
    if (!edit(doc)) return std::nullopt;
    std::optional<std::string> serialized = doc.Serialize();
    unwritable = !serialized;
    return serialized;
  });
  return outcome != RewriteOutcome::kFailed && !unwritable;
}

}  // namespace

std::optional<std::string> ReadProfileString(const fs::path& file, std::string_view section,
                                             std::string_view key) {
  const auto bytes = ReadAll(file);
  if (!bytes) return std::nullopt;
  return ProfileDocument::Parse(*bytes).Get(section, key);
}

std::vector<std::string> ReadProfileSectionKeys(const fs::path& file, std::string_view section) {
  const auto bytes = ReadAll(file);
  if (!bytes) return {};
  return ProfileDocument::Parse(*bytes).Keys(section);
}

ProfileDocument ReadProfile(const fs::path& file) {
  const auto bytes = ReadAll(file);
  return bytes ? ProfileDocument::Parse(*bytes) : ProfileDocument();
}

bool EditProfile(const fs::path& file, const std::function<bool(ProfileDocument&)>& edit) {
  return EditFile(file, edit);
}

bool SetProfileEntry(ProfileDocument& doc, std::string_view section, std::string_view key,
                     const std::optional<std::string_view>& value, bool& changed) {
  if (!IsWritableEntry(section, key, value)) return false;
  ProfileDocument before = doc;
  if (!doc.Set(section, key, value)) return true;
  if (!doc.Serialize()) {
    doc = std::move(before);
    return false;
  }
  changed = true;
  return true;
}

bool WriteProfileEntries(const fs::path& file, std::initializer_list<ProfileEntry> entries) {
  bool refused = false;
  const bool written = EditFile(file, [&](ProfileDocument& doc) {
    bool changed = false;
    for (const ProfileEntry& entry : entries)
      if (!SetProfileEntry(doc, entry.section, entry.key, entry.value, changed)) refused = true;
    return changed;
  });
  return written && !refused;
}

bool WriteProfileString(const fs::path& file, std::string_view section, std::string_view key,
                        const std::optional<std::string_view>& value) {
  if (!IsWritableEntry(section, key, value)) return false;
  return EditFile(file, [&](ProfileDocument& doc) { return doc.Set(section, key, value); });
}

}  // namespace platform
