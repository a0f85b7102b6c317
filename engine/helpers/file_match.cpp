/*
 * Returns 1 when a path, whose last component may be a wildcard pattern, names at least one
 * existing entry, and 0 otherwise. Drive-letter paths are looked up on the disc; all others on the
 * native file system.
 */
#include "engine/helpers/file_match.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/disc/disc_file_view.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/wildcard.h"

namespace fs = std::filesystem;

namespace {
bool NativeMatchExists(const fs::path& path) {
  std::error_code error;
  const std::string last = path.filename().string();
  if (!platform::disc::HasWildcard(last)) return fs::exists(path, error);
  // Wildcards count only in the last component; one in a folder name gives no match.
  if (platform::disc::HasWildcard(path.parent_path().string())) return false;
  // A bare pattern with no folder is matched in the current folder.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // A folder that cannot be read sets error and leaves the loop empty, which gives false.
  for (const fs::directory_entry& item : fs::directory_iterator(folder, error))
    if (platform::disc::WildcardMatch(last, item.path().filename().string(), false)) return true;
  return false;
}
}  // namespace

int FileMatchExists(const char* pattern) {
  if (pattern == nullptr || *pattern == '\0') return 0;
  const std::string_view text(pattern);
  if (platform::disc::DriveLetterOf(text)) return platform::disc::FindDiscEntries(text).empty() ? 0 : 1;
  return NativeMatchExists(fs::path(text)) ? 1 : 0;
}
