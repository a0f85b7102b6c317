// Walking an ISO 9660 directory tree by names matched without case (shared by the image
// and the CD readers).
#pragma once

#include <cdio/iso9660.h>

#include <cstdint>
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
// nullopt when the folder cannot be read.
using ReadDir = std::function<std::optional<std::vector<StatPtr>>(const std::string& isoPath)>;

inline std::optional<std::vector<StatPtr>> TakeList(CdioList_t* list) {
  if (list == nullptr) return std::nullopt;
  std::vector<StatPtr> stats;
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

// Whether a folder's extent lies on a disc of `discBytes` (2048-byte sectors). libiso9660
// allocates a folder's whole declared size before it reads it: a damaged record of a few
// bytes would have it allocate gigabytes at every listing.
inline bool FitsOnDisc(const iso9660_stat_t& folder, std::uint64_t discBytes) {
  return folder.lsn >= 0 && std::uint64_t{static_cast<std::uint32_t>(folder.lsn)} * ISO_BLOCKSIZE + folder.size <= discBytes;
}

// Reads `count` 2048-byte sectors from `lsn` into `buffer`; false when they cannot be read.
using ReadSectors = std::function<bool(lsn_t lsn, std::uint32_t count, void* buffer)>;

// Whether every directory record in a folder's sectors holds the name it declares.
// libiso9660 copies a name by its declared length, past the record and the sector when the
// record is shorter. Records of length 0 and records crossing a sector end are skipped as
// padding, as libiso9660 skips them.
inline bool RecordsHoldTheirNames(const std::vector<std::uint8_t>& sectors) {
  constexpr std::size_t kFixedPart = 33;  // the record's fields up to and with the name's length
  std::size_t offset = 0;
  while (offset < sectors.size()) {
    const std::size_t length = sectors[offset];
    if (length == 0 || (offset + length - 1) / ISO_BLOCKSIZE != offset / ISO_BLOCKSIZE) {
      offset = (offset / ISO_BLOCKSIZE + 1) * ISO_BLOCKSIZE;
      continue;
    }
    if (length < kFixedPart || kFixedPart + sectors[offset + kFixedPart - 1] > length) return false;
    offset += length;
  }
  return true;
}

// The sectors of an ISO 9660 tree read as libiso9660 reads a folder of it.
inline ReadSectors IsoSectorReader(std::shared_ptr<iso9660_t> iso) {
  return [iso = std::move(iso)](lsn_t lsn, std::uint32_t count, void* buffer) {
    return iso9660_iso_seek_read(iso.get(), buffer, lsn, count) == static_cast<long>(count) * ISO_BLOCKSIZE;
  };
}

// A ReadDir over libiso9660's stat and readdir of one file system: a folder whose extent does
// not lie on the disc, or whose records are damaged, is not read.
template <typename Stat, typename Read>
ReadDir GuardedReadDir(Stat stat, Read read, ReadSectors readSectors, std::uint64_t discBytes) {
  return [stat, read, readSectors, discBytes](const std::string& isoPath) -> std::optional<std::vector<StatPtr>> {
    const StatPtr folder(stat(isoPath.c_str()));
    if (!folder || folder->type != iso9660_stat_s::_STAT_DIR || !FitsOnDisc(*folder, discBytes)) return std::nullopt;
    std::vector<std::uint8_t> sectors(std::size_t{folder->secsize} * ISO_BLOCKSIZE);
    if (!readSectors(folder->lsn, folder->secsize, sectors.data()) || !RecordsHoldTheirNames(sectors))
      return std::nullopt;
    return TakeList(read(isoPath.c_str()));
  };
}

// Resolves components to the exact ISO path of a folder (or file) and its stat.
inline std::optional<std::pair<std::string, StatPtr>> Resolve(const ReadDir& readDir,
                                                               const std::vector<std::string>& components) {
  std::string isoPath = "/";
  StatPtr found;
  for (const std::string& component : components) {
    if (found && found->type != iso9660_stat_s::_STAT_DIR) return std::nullopt;
    std::optional<std::vector<StatPtr>> entries = readDir(isoPath);
    if (!entries) return std::nullopt;
    found.reset();
    for (StatPtr& entry : *entries) {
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
