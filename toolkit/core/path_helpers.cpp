/*
 * Splits '/'-separated paths into folder, name and extension, and tests for files through
 * std::filesystem. The error_code overloads are used, so a missing or unreadable path gives a
 * false or empty result and never throws. MakeUniqueFileName builds on GetPathFolder,
 * GetPathFileName and FileExists.
 */
#include "toolkit/core/path_helpers.h"

#include <cstdio>
#include <filesystem>

#include "platform/base/folders.h"

namespace fs = std::filesystem;

namespace {
bool IsFolder(std::string_view path) {
  std::error_code ec;
  // Any filesystem error reads as "not a folder".
  return !path.empty() && fs::is_directory(fs::path(path), ec);
}

std::string_view FileNamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string GetPathFolder(std::string_view path, bool nameOnly) {
  std::string folder;
  if (IsFolder(path)) {
    folder = path;
    // An existing folder "/a/b" becomes "/a/b/"; one that already ends in '/' is kept as it is.
    if (folder.back() != '/') folder += '/';
  } else {
    const std::size_t slash = path.rfind('/');
    // "a/b.txt" gives "a/"; a path with no '/' has an empty folder part.
    folder = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
  }
  if (!nameOnly) return folder;
  // The trailing '/' is dropped so the last folder becomes the name: "/a/b/" gives "b". The root
  // "/" keeps its slash and so gives an empty name.
  if (!folder.empty() && folder.back() == '/' && folder.size() > 1) folder.pop_back();
  return std::string(FileNamePart(folder));
}

std::string GetPathFileName(std::string_view path) { return std::string(FileNamePart(path)); }

std::string GetPathExtension(std::string_view path) {
  const std::string_view name = FileNamePart(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::size_t TrimTrailingSpaces(std::string& text) {
  const std::size_t keep = text.find_last_not_of(' ');
  // Only ' ' is trimmed, not tabs; text made only of blanks becomes empty.
  text.resize(keep == std::string::npos ? 0 : keep + 1);
  return text.size();
}

bool FileExists(std::string_view path, bool folderAnswer) {
  std::error_code ec;
  const fs::file_status status = fs::status(fs::path(path), ec);
  // An error from status counts as a missing path, the same as a path that is not there.
  if (path.empty() || ec || !fs::exists(status)) return false;
  return fs::is_directory(status) ? folderAnswer : true;
}

std::string MakeUniqueFileName(std::string_view path) {
  const std::string folder = GetPathFolder(path);
  std::string name = GetPathFileName(path);
  std::string extension;
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
    extension = name.substr(dot);
    name.resize(dot);
  }
  for (int number = 0; number <= 998; ++number) {
    char digits[12];
    // Three zero-padded digits: "/d/song.mp3" is tried first as "/d/song000.mp3", then
    // "/d/song001.mp3".
    std::snprintf(digits, sizeof digits, "%3.3d", number);
    std::string candidate = folder + name + digits + extension;
    if (!FileExists(candidate, false)) return candidate;
  }
  return {};
}

std::string GetExeFolder() {
  std::string folder = platform::ProgramFolder().string();
  // An empty program folder gives "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

void CreateDirectoryTree(std::string_view path) {
  if (path.empty()) return;
  std::error_code ec;
  // The error code swallows failures, and an existing folder is not an error.
  fs::create_directories(fs::path(path), ec);
}
