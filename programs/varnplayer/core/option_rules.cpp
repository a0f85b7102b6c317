/*
 * Holds the option pages' string rules. A typed capture path becomes a .bmp name in a folder, the
 * association list is split at colons with ra and rm added, and an extension is looked up in a
 * fixed table for its description and icon.
 */
#include "programs/varnplayer/core/option_rules.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>


namespace varnplayer {
namespace fs = std::filesystem;

std::string NormalizeCapturePath(const std::string& typed, const std::string& fallbackFolder) {
  std::string slashed = typed;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const fs::path path(slashed);
  const std::string stem = path.stem().string();
  // The extension is dropped: "/tmp/a.jpg" has stem "a" and becomes "/tmp/a.bmp".
  const std::string name = stem.empty() ? "VPV_.bmp" : stem + ".bmp";
  // Only a text starting with '/' that has a parent part keeps its folder; "shot.png" alone goes
  // to fallbackFolder as "shot.bmp".
  const bool usable = !typed.empty() && typed.front() == '/' && path.has_parent_path();
  const fs::path folder = usable ? path.parent_path() : fs::path(fallbackFolder);
  return (folder / name).string();
}

std::vector<std::string> AssociationExtensions(std::string extList) {
  // The test is a substring search, so an entry such as "ram" or "rmvb" already counts as holding
  // ra or rm and prevents the append.
  if (extList.find("ra") == std::string::npos && extList.find("RA") == std::string::npos) extList += ":ra";
  if (extList.find("rm") == std::string::npos && extList.find("RM") == std::string::npos) extList += ":rm";
  std::vector<std::string> entries;
  std::size_t start = 0;
  // Empty pieces from doubled or trailing colons are skipped; "avi::mpg:" becomes
  // "avi::mpg::ra:rm" and splits into avi, mpg, ra and rm.
  while (start <= extList.size()) {
    const std::size_t colon = extList.find(':', start);
    std::string entry = extList.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!entry.empty()) entries.push_back(std::move(entry));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return entries;
}

ExtensionInfo DescribeExtension(const std::string& entry) {
  struct Row {
    const char* extension;
    const char* description;
    int icon;
  };
  static const Row kTable[] = {
      {"mpg", "MPEG-1/2 文件", 13},         {"mpeg", "MPEG-1/2 文件", 12},     {"avi", "Windows 的视频文件", 9},
      {"dat", "视频 VideoCD 文件", 7},      {"vob", "DVD-视频对象文件", 18},   {"rm", "Real 的媒体文件", 17},
      {"ra", "Real 的音频文件", 8},         {"mpa", "MPEG 音频文件", 7},       {"mpv", "MPEG 视频文件", 14},
      {"mov", "Quick Time 媒体文件", 11},   {"qt", "Quick Time 媒体文件", 15}, {"m1v", "视频媒体文件", 10},
      {"asf", "Windows 媒体文件", 16},      {"wmv", "Windows 媒体文件", 19},
  };
  ExtensionInfo info;
  // The dot is optional: "avi" and ".avi" both give ".avi" and progId "varnplay.avi".
  info.dotted = !entry.empty() && entry.front() == '.' ? entry : "." + entry;
  info.progId = "varnplay" + info.dotted;
  info.description = "未知媒体文件";
  const std::string bare = info.dotted.substr(1);
  for (const Row& row : kTable) {
    // The comparison ignores case, so "AVI" matches; an unknown extension keeps the default
    // description and icon index 7.
    if (strcasecmp(row.extension, bare.c_str()) == 0) {
      info.description = row.description;
      info.iconIndex = row.icon;
    }
  }
  return info;
}

}  // namespace varnplayer
