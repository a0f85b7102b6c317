/*
 * Accepts a path when it names a regular file, a block or character device the drive table lists
 * as a drive, or a non-folder entry reached through a drive-letter path. Anything stat cannot read
 * is refused.
 */
#include "engine/helpers/PlayableFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/disc/disc_file_view.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/wildcard.h"

namespace {
bool IsKnownDriveDevice(const std::string& path) {
  for (const platform::disc::Drive& drive : platform::disc::LoadDriveTable()) {
    std::error_code error;
    // equivalent compares file identity, so another name for the drive's device still matches; the
    // error_code form turns a missing path into a plain false.
    if (drive.kind == platform::disc::MediumKind::Device && std::filesystem::equivalent(drive.source, path, error))
      return true;
  }
  return false;
}

bool IsDiscFile(std::string_view path) {
  // A drive path containing a wildcard is refused even if it would match an entry.
  if (platform::disc::HasWildcard(path)) return false;
  for (const platform::disc::DiscEntry& entry : platform::disc::FindDiscEntries(path))
    if (!entry.isFolder) return true;
  return false;
}
}  // namespace

bool IsPlayableFile(std::string_view path) {
  if (path.empty()) return false;
  if (platform::disc::DriveLetterOf(path)) return IsDiscFile(path);
  const std::string native(path);
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  return (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode)) && IsKnownDriveDevice(native);
}
