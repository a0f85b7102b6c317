/*
 * Table tests of WildcardMatch: each case gives a pattern, a name, a case flag and the expected
 * match. HasWildcard is also checked on paths.
 */
#include "platform/disc/wildcard.h"

#include <gtest/gtest.h>

namespace {
struct Case {
  const char* pattern;
  const char* name;
  bool ignoreCase;
  bool matches;
};

// "*.*" also matches names without a dot. A pattern must cover the whole name, so "*.mp3" misses
// "song.mp3.part". "?" stands for exactly one character, never zero.
TEST(Wildcard, Table) {
  const Case cases[] = {
      {"*.*", "MPEGAV", true, true},          // every name, also without a dot
      {"*.*", "a.b", false, true},
      {"*", "", false, true},
      {"*.dat", "AVSEQ01.DAT", true, true},
      {"*.dat", "AVSEQ01.DAT", false, false},
      {"avseq??.dat", "AVSEQ01.DAT", true, true},
      {"avseq??.dat", "AVSEQ1.DAT", true, false},
      {"video_ts.ifo", "VIDEO_TS.IFO", true, true},
      {"a*b*c", "aXXbYYc", false, true},
      {"a*b*c", "aXXbYY", false, false},
      {"*.mp3", "song.mp3.part", false, false},
      {"?", "", false, false},
      {"track*.cda", "Track01.cda", true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::disc::WildcardMatch(c.pattern, c.name, c.ignoreCase), c.matches)
        << c.pattern << " vs " << c.name;
}

// Only "*" and "?" count; a plain drive path has neither.
TEST(Wildcard, HasWildcard) {
  EXPECT_TRUE(platform::disc::HasWildcard("E:\\*.*"));
  EXPECT_TRUE(platform::disc::HasWildcard("a?b"));
  EXPECT_FALSE(platform::disc::HasWildcard("E:\\MPEGAV"));
}
}  // namespace
