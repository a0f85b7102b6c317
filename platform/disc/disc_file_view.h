// Files on the discs of the drive table, named by drive paths ("E:\MPEGAV\AVSEQ01.DAT").
// Names compare without case; '\' and '/' both separate.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disc/disc_medium.h"

namespace platform::disc {

struct DiscPath {
  char letter = 'D';
  std::vector<std::string> components;  // below the root; "." and ".." are refused
};

// nullopt when the text does not begin with a drive ("X:") or holds "." or "..".
std::optional<DiscPath> ParseDiscPath(std::string_view text);

// Entries a path names; its last component may hold "*" and "?". Empty when the drive,
// its disc or the folder is missing.
std::vector<DiscEntry> FindDiscEntries(std::string_view pattern);

// Opens a file below a drive root, or null.
std::unique_ptr<DiscFile> OpenDiscFile(std::string_view path);

// True for a path below a drive root ("E:\\..." or "E:/...").
bool IsDrivePath(std::string_view text);

// Damaged discs for tests: reads of CD sectors in the set fail (in every drive), together
// with those listed in $MORVANE_DISC_FAIL_SECTORS ("1200,1201,..."). An empty set ends it.
void SetUnreadableDiscSectors(std::vector<std::int32_t> sectors);
bool IsUnreadableDiscSector(std::int32_t sector);

}  // namespace platform::disc
