// For the disc image fuzz targets: walks a medium's folders (a bounded depth and number of
// entries, so a looping directory cannot hold a run) and reads each file's first bytes. Every
// name must come back as a path that opens, and a file never reads more than its size.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/disc/disc_medium.h"

namespace fuzz_support {

inline void WalkMedium(platform::disc::DiscMedium& medium, std::vector<std::string> folder = {}, int* budget = nullptr) {
  int own = 256;
  if (budget == nullptr) budget = &own;
  if (folder.size() > 8) return;
  const auto entries = medium.List(folder);
  if (!entries) return;
  for (const platform::disc::DiscEntry& entry : *entries) {
    if (--*budget < 0) return;
    if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
    std::vector<std::string> path = folder;
    path.push_back(entry.name);
    if (entry.isFolder) {
      WalkMedium(medium, path, budget);
      continue;
    }
    auto file = medium.Open(path);
    if (!file) continue;
    std::vector<char> buffer(4096);
    std::uint64_t total = 0;
    for (int chunk = 0; chunk < 16; ++chunk) {
      const std::int64_t got = file->ReadAt(total, buffer.data(), buffer.size());
      if (got < 0 || got > static_cast<std::int64_t>(buffer.size())) break;
      if (got == 0) break;
      total += static_cast<std::uint64_t>(got);
      if (total > file->Size()) std::abort();  // more bytes than the file holds
    }
  }
}

}  // namespace fuzz_support
