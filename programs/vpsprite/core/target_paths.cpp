/*
 * Builds output paths from source paths and finds free numbered names next to an existing target,
 * using POSIX calls to check files. MakeTargetPath and AbsoluteOutputFolder work on text only.
 * ReserveRenamedTarget creates each name it returns as an empty file, so a later writer finds that
 * name already taken. IsSameFile and PathExists only query the file system.
 */
#include "programs/vpsprite/core/target_paths.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

const char* ExtensionOf(OutputType type) {
  switch (type) {
    case OutputType::kMp3: return "mp3";
    case OutputType::kWave: return "wav";
    default: return "avi";
  }
}

bool CreateExclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}
}  // namespace

std::string MakeTargetPath(std::string_view source, std::string_view outputFolder, OutputType type) {
  const std::size_t slash = LastSeparator(source);
  std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
  // Only a bare drive prefix without any separator is stripped; when a separator exists, the name
  // already starts after it.
  if (name.size() >= 2 && name[1] == ':' && slash == std::string_view::npos) name.remove_prefix(2);  // "E:name"
  const std::size_t dot = name.rfind('.');
  const std::string_view title = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string target(outputFolder);
  if (!target.empty() && target.back() != '/') target += '/';
  // Example: "E:\MPEGAV\AVSEQ01.DAT" into "/out" as kMpeg4 gives "/out/AVSEQ01.avi". An empty
  // folder gives just "AVSEQ01.avi".
  target.append(title).append(".").append(ExtensionOf(type));
  return target;
}

std::string AbsoluteOutputFolder(std::string_view folder, const std::filesystem::path& current) {
  if (folder.empty() || folder.front() == '/') return std::string(folder);
  // Example: "out/../v/" against "/home/u" gives "/home/u/v/".
  return (current / std::filesystem::path(folder)).lexically_normal().string();
}

std::optional<std::string> ReserveRenamedTarget(std::string_view target) {
  const std::size_t slash = LastSeparator(target);
  const std::size_t dot = target.rfind('.');
  // A dot before the last separator belongs to a folder name, so "/a.b/clip" becomes
  // "/a.b/clip_01" and is not split at the folder's dot.
  const bool hasDot = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  const std::string base(hasDot ? target.substr(0, dot) : target);
  const std::string extension(hasDot ? target.substr(dot) : std::string_view());
  for (int i = 1; i <= 99; ++i) {
    char number[4];
    // i stays within 1..99, so two digits and the terminator fit in the four bytes.
    std::snprintf(number, sizeof number, "%02d", i);
    std::string candidate = base + "_" + number + extension;
    if (CreateExclusive(candidate)) return candidate;
    if (errno != EEXIST) return std::nullopt;  // the folder takes no file at all
  }
  return std::nullopt;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling link still counts as existing here, while
  // IsSameFile follows links through stat.
  return ::lstat(path.c_str(), &st) == 0;
}
