/*
 * Answers folder-browsing questions for two kinds of path. A text beginning with a letter and a
 * colon goes through the drive table and the medium opened for that drive; anything else goes to
 * std::filesystem. The kind is decided from the first two characters alone, so "c:/tmp" is a drive
 * path, and it lists empty when no drive C exists. No state is kept: each disc query reloads the
 * drive table and opens the medium again. PathRoot and PathComponents split a path the same way
 * IsFilePath needs to find a file's folder, and SameComponent compares names with the matching
 * case rule.
 */
#include "platform/disc/folder_lister.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/disc/disc_file_view.h"
#include "platform/disc/disc_medium.h"
#include "platform/disc/drive_table.h"

namespace platform::disc {
namespace {
namespace fs = std::filesystem;

bool IsDriveKind(std::string_view path) { return DriveLetterOf(path).has_value(); }

// No file's path holds a NUL: the system would take only the part before it.
bool HoldsNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// The disc entries of a drive folder; nullopt when the drive, its disc or the folder is missing.
std::optional<std::vector<DiscEntry>> DiscFolder(std::string_view path) {
  // Gives nullopt when the path does not parse, no drive has the letter, or no medium opens (for
  // example, an empty drive).
  const std::optional<DiscPath> parsed = ParseDiscPath(path);
  if (!parsed) return std::nullopt;
  const std::optional<Drive> drive = FindDrive(parsed->letter);
  if (!drive) return std::nullopt;
  const std::unique_ptr<DiscMedium> medium = OpenDiscMedium(*drive);
  if (!medium) return std::nullopt;
  return medium->List(parsed->components);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}
}  // namespace

std::vector<std::string> FolderTreeRoots() {
  std::vector<std::string> roots{"/"};
  std::error_code error;
  // HOME is added only when it is set, non-empty, not "/" and a folder. lexically_normal collapses
  // parts such as "/home//ann" to "/home/ann".
  if (const char* home = std::getenv("HOME"); home && *home && fs::path(home) != "/" && fs::is_directory(home, error))
    roots.emplace_back(fs::path(home).lexically_normal().string());
  for (const Drive& drive : LoadDriveTable())
    if (OpenDiscMedium(drive)) roots.push_back(drive.Root());
  return roots;
}

std::vector<FolderEntry> ListFolder(std::string_view folder) {
  std::vector<FolderEntry> entries;
  if (IsDriveKind(folder)) {
    if (auto listed = DiscFolder(folder))
      for (const DiscEntry& entry : *listed) entries.push_back({entry.name, entry.isFolder, false});
    return entries;
  }
  std::error_code error;
  // skip_permission_denied makes an unreadable folder yield no entries instead of an error.
  fs::directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, error);
  if (error) return entries;
  for (const fs::directory_entry& entry : it) {
    std::error_code ignored;
    const std::string name = entry.path().filename().string();
    // is_directory follows symlinks, so a link to a folder is listed as a folder.
    entries.push_back({name, entry.is_directory(ignored), !name.empty() && name.front() == '.'});
  }
  return entries;
}

bool IsFolderPath(std::string_view path) {
  if (HoldsNul(path)) return false;
  // A drive path is a folder when its listing succeeds, so "E:\" with a disc counts.
  if (IsDriveKind(path)) return DiscFolder(path).has_value();
  std::error_code error;
  return !path.empty() && fs::is_directory(fs::path(path), error);
}

bool IsFilePath(std::string_view path) {
  if (HoldsNul(path)) return false;
  if (IsDriveKind(path)) {
    // For "E:\MPEGAV\A.DAT" the components are {MPEGAV, A.DAT}, the folder is "E:\MPEGAV\", and
    // its listing is searched without case for a non-folder named A.DAT. "E:\" has no components
    // and is not a file.
    const std::vector<std::string> components = PathComponents(path);
    if (components.empty()) return false;
    const std::string folder = PathRoot(path) + [&] {
      std::string joined;
      for (std::size_t i = 0; i + 1 < components.size(); ++i) joined += components[i] + "\\";
      return joined;
    }();
    if (auto listed = DiscFolder(folder))
      for (const DiscEntry& entry : *listed)
        if (!entry.isFolder && EqualNoCase(entry.name, components.back())) return true;
    return false;
  }
  std::error_code error;
  // Anything that exists and is not a folder counts, devices and sockets included.
  return !path.empty() && fs::exists(fs::path(path), error) && !fs::is_directory(fs::path(path), error);
}

char FolderSeparator(std::string_view path) { return IsDriveKind(path) ? '\\' : '/'; }

std::string JoinFolderPath(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  const char separator = FolderSeparator(folder);
  // No separator is added after a trailing '/', even on a drive path. "E:" joined with "X" gives
  // "E:\X"; an empty folder gives the name alone.
  if (!joined.empty() && joined.back() != separator && joined.back() != '/') joined += separator;
  return joined + std::string(name);
}

std::string PathRoot(std::string_view path) {
  // The root is upper-cased, so "e:/a" gives "E:\". A relative POSIX path has the root "".
  if (const std::optional<char> letter = DriveLetterOf(path)) return std::string{*letter, ':', '\\'};
  return !path.empty() && path.front() == '/' ? "/" : "";
}

std::vector<std::string> PathComponents(std::string_view path) {
  const bool drive = IsDriveKind(path);
  // A drive path drops "X:" and splits on both separators; empty parts are skipped, so "E:\\A//B"
  // gives {A, B}. "." and ".." are kept.
  std::string_view rest = drive ? path.substr(2) : path;
  const std::string_view separators = drive ? "\\/" : "/";
  std::vector<std::string> components;
  while (!rest.empty()) {
    const std::size_t at = rest.find_first_of(separators);
    const std::string_view component = rest.substr(0, at);
    if (!component.empty()) components.emplace_back(component);
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 1);
  }
  return components;
}

bool SameComponent(std::string_view pathKind, std::string_view a, std::string_view b) {
  return IsDriveKind(pathKind) ? EqualNoCase(a, b) : a == b;
}

}  // namespace platform::disc
