/*
 * Stats a non-drive path and flags anything that exists but is not a regular file, unless it is a
 * block or character node the drive table lists as a device drive.
 */
#include "engine/helpers/special_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/disc/drive_table.h"

namespace {
bool IsKnownDriveDevice(const std::string& path) {
  for (const platform::disc::Drive& drive : platform::disc::LoadDriveTable()) {
    std::error_code error;
    // equivalent compares file identity rather than spelling, so a link to the device still
    // matches; on error it returns false and the loop goes on.
    if (drive.kind == platform::disc::MediumKind::Device && std::filesystem::equivalent(drive.source, path, error))
      return true;
  }
  return false;
}
}  // namespace

bool IsSpecialFile(std::string_view path) {
  if (path.empty() || platform::disc::DriveLetterOf(path)) return false;
  const std::string native(path);
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
  return !((S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode)) && IsKnownDriveDevice(native));
}
