/*
 * Turns Video CD track file names into player addresses: sorted without regard to case, cut to
 * kVcdMaxTracks, and each prefixed with "file:", the root and the MPEGAV folder.
 */
#include "engine/sources/vcd/vcd_track_list.h"

#include <algorithm>
#include <cctype>

std::vector<std::string> VcdTrackAddresses(const std::string& root, std::vector<std::string> names) {
  // Characters go through unsigned char because std::tolower on a negative char value is
  // undefined.
  auto lower = [](unsigned char c) { return std::tolower(c); };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); });
  });
  // Cutting after sorting keeps the first 99 in sorted order, not the first 99 found.
  if (names.size() > kVcdMaxTracks) names.resize(kVcdMaxTracks);
  std::vector<std::string> addresses;
  for (const std::string& name : names) addresses.push_back("file:" + root + "MPEGAV\\" + name);
  return addresses;
}
