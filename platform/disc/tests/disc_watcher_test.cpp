#include "platform/disc/disc_watcher.h"

#include <gtest/gtest.h>

namespace {
using platform::disc::CompareSnapshots;
using platform::disc::MediaSnapshot;

constexpr DWORD Bit(char letter) { return DWORD{1} << (letter - 'A'); }

TEST(DiscWatcher, CompareSnapshots) {
  struct Case {
    MediaSnapshot before, after;
    DWORD arrived, removed;
  };
  const Case cases[] = {
      {{{'E', ""}}, {{'E', "/a.iso"}}, Bit('E'), 0},
      {{{'E', "/a.iso"}}, {{'E', ""}}, 0, Bit('E')},
      {{{'E', "/a.iso"}}, {{'E', "/b.iso"}}, Bit('E'), Bit('E')},  // swapped disc
      {{{'E', "/a.iso"}}, {{'E', "/a.iso"}}, 0, 0},
      {{{'E', ""}, {'F', ""}}, {{'E', "/a"}, {'F', "/b"}}, Bit('E') | Bit('F'), 0},
      {{{'E', "/a"}}, {}, 0, Bit('E')},  // the drive itself went away
      {{}, {{'G', "/dev/sr1"}}, Bit('G'), 0},
  };
  for (const Case& c : cases) {
    const auto changes = CompareSnapshots(c.before, c.after);
    EXPECT_EQ(changes.arrived, c.arrived);
    EXPECT_EQ(changes.removed, c.removed);
  }
}
}  // namespace
