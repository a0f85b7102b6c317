/*
 * Checks VcdTrackAddresses: names are ordered ignoring case and prefixed with the root and the
 * MPEGAV folder, and a list of 120 names is cut to the first 99 after sorting.
 */
#include "engine/sources/vcd/vcd_track_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
TEST(VcdTrackList, SortedWithoutCaseAndCappedAt99) {
  EXPECT_EQ(VcdTrackAddresses("E:\\", {"avseq02.dat", "AVSEQ10.DAT", "AVSEQ01.DAT"}),
            (std::vector<std::string>{"file:E:\\MPEGAV\\AVSEQ01.DAT", "file:E:\\MPEGAV\\avseq02.dat",
                                      "file:E:\\MPEGAV\\AVSEQ10.DAT"}));
  std::vector<std::string> many;
  // Names run from t1120 down to T1001, odd numbers in upper case, so case-insensitive order puts
  // T1001 first and T1099, the 99th, last.
  for (int i = 120; i >= 1; --i) many.push_back(std::string(i % 2 ? "T" : "t").append(std::to_string(1000 + i)));
  const auto tracks = VcdTrackAddresses("F:\\", many);
  ASSERT_EQ(tracks.size(), 99u);
  EXPECT_EQ(tracks.front(), "file:F:\\MPEGAV\\T1001");
  EXPECT_EQ(tracks.back(), "file:F:\\MPEGAV\\T1099");
}
}  // namespace
