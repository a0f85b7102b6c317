// The tracks of a Video CD: its MPEGAV files as player addresses.
#pragma once

#include <string>
#include <vector>

inline constexpr std::size_t kVcdMaxTracks = 99;

// "file:" + root + "MPEGAV\" + name for each name, sorted without case, at most 99.
std::vector<std::string> VcdTrackAddresses(const std::string& root, std::vector<std::string> names);
