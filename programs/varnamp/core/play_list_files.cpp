#include "programs/varnamp/core/play_list_files.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "programs/varnamp/core/media_url.h"

namespace fs = std::filesystem;

namespace varnamp {
namespace {

constexpr std::array<std::string_view, 6> kMediaExtensions = {".mp3", ".mp2", ".mp1", ".wav", ".mid", ".cda"};

}  // namespace

bool ClassifyPath(const std::string& path, int* kind) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    *kind = kClassFolder;
    return true;
  }
  if (!S_ISREG(info.st_mode)) return false;
  *kind = kClassOtherFile;
  // std::filesystem gives no extension for a name that starts with its only dot, so a file named
  // ".m3u" is not a playlist here.
  const std::string extension = fs::path(path).extension().string();
  if (strcasecmp(extension.c_str(), ".m3u") == 0) {
    *kind = kClassPlaylist;
    return true;
  }
  const bool media = std::any_of(kMediaExtensions.begin(), kMediaExtensions.end(), [&](std::string_view known) {
    return strcasecmp(extension.c_str(), std::string(known).c_str()) == 0;
  });
  if (media) *kind = kClassMedia;
  return media;
}

std::optional<std::string> LocalPathOf(std::string_view url) {
  if (StartsWithNoCase(url, kFilePrefix)) {
    url.remove_prefix(kFilePrefix.size());
    if (url.empty()) return std::nullopt;
    return std::string(url);
  }
  if (IsCdTrackUrl(url)) return std::string(url);
  return std::nullopt;
}

std::string FileTitle(std::string_view path) {
  if (const size_t slash = path.find_last_of('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
  // dot > 0 keeps a name that starts with a dot whole. For example, "/a/b.c.mp3" gives "b.c".
  if (const size_t dot = path.rfind('.'); dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
  return std::string(path);
}

std::string TitleForUrl(std::string_view url) {
  if (IsCdTrackUrl(url)) {
    const size_t comma = url.rfind(',');
    if (comma == std::string_view::npos) return "Unknow Title!";
    // The track number as the C library reads it, kept in range (atoi would overflow).
    const long track = std::strtol(std::string(url.substr(comma + 1)).c_str(), nullptr, 10);
    return "CD 音轨 " + std::to_string(std::clamp<long>(track, INT_MIN, INT_MAX));
  }
  return FileTitle(StripMediaPrefix(url));
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  // An error opening or advancing the iterator ends the loop, and the entries read so far are
  // returned.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::directory_entry& entry = *it;
    std::error_code statError;
    // A failed status query leaves both flags false, so the entry is listed as a file.
    const bool link = entry.is_symlink(statError);
    const bool directory = entry.is_directory(statError);
    if (link && directory) continue;  // a link to a folder may lead back up the tree
    entries.push_back({entry.path().string(), directory});
  }
  // Paths are compared byte by byte. All of them share the folder prefix, so the order is by name,
  // with capitals before lower case.
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.path < b.path; });
  return entries;
}

}  // namespace varnamp
