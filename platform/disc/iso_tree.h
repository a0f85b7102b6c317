// Walking an ISO 9660 directory tree by names matched without case (shared by the image
// and the CD readers).
#pragma once

#include <cdio/iso9660.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disc/disc_medium.h"

namespace platform::disc::iso_tree {

struct StatDeleter {
  void operator()(iso9660_stat_t* stat) const { iso9660_stat_free(stat); }
};
using StatPtr = std::unique_ptr<iso9660_stat_t, StatDeleter>;

// Reads the directory at an exact ISO path ("/", "/VIDEO_TS"); entries without "." and "..".
using ReadDir = std::function<std::vector<StatPtr>(const std::string& isoPath)>;

inline std::vector<StatPtr> TakeList(CdioList_t* list) {
  std::vector<StatPtr> stats;
  if (list == nullptr) return stats;
  for (CdioListNode_t* node = _cdio_list_begin(list); node != nullptr; node = _cdio_list_node_next(node)) {
    auto* stat = static_cast<iso9660_stat_t*>(_cdio_list_node_data(node));
    const std::string name = stat->filename;
    if (name == "." || name == ".." || name.empty() || name == std::string(1, '\0') || name == "\1") {
      iso9660_stat_free(stat);
      continue;
    }
    stats.emplace_back(stat);
  }
  _cdio_list_free(list, false, nullptr);
  return stats;
}

inline std::string DisplayName(const iso9660_stat_t& stat) { return CleanIsoName(stat.filename); }

// Resolves components to the exact ISO path of a folder (or file) and its stat.
inline std::optional<std::pair<std::string, StatPtr>> Resolve(const ReadDir& readDir,
                                                               const std::vector<std::string>& components) {
  std::string isoPath = "/";
  StatPtr found;
  for (const std::string& component : components) {
    if (found && found->type != iso9660_stat_s::_STAT_DIR) return std::nullopt;
    std::vector<StatPtr> entries = readDir(isoPath);
    found.reset();
    for (StatPtr& entry : entries) {
      if (SameNameIgnoringCase(DisplayName(*entry), component)) {
        found = std::move(entry);
        break;
      }
    }
    if (!found) return std::nullopt;
    if (isoPath.back() != '/') isoPath += '/';
    isoPath += found->filename;
  }
  return std::make_pair(isoPath, std::move(found));
}

}  // namespace platform::disc::iso_tree
