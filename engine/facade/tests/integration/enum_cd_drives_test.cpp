#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "engine/facade/player_engine.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/tests/disc_test_env.h"

namespace {
TEST(EnumCdDrives, ListsTheDriveTable) {
  disc_test::ScopedDriveSettings settings;
  std::ofstream(settings.drivesIni()) << "[Drives]\nF=" << disc_test::DiscFixture("data.iso").string() << "\nE=\n";
  // Real drives of this machine come first in the table; the two virtual ones follow.
  std::string expected;
  for (const platform::disc::Drive& drive : platform::disc::LoadDriveTable()) expected += drive.Root() + '\0';
  const int drives = static_cast<int>(expected.size() / 4);
  ASSERT_GE(drives, 2);

  EngineOptions options;
  options.watchDiscs = false;
  IVMPlayer* engine = CreatePlayerObject<CPlayerEngine>(std::move(options));
  char buf[128];
  int count = 0, bytes = 0;
  ASSERT_EQ(engine->EnumCdDrives(&count, buf, sizeof buf, &bytes), 0);
  EXPECT_EQ(count, drives);
  EXPECT_EQ(bytes, 4 * drives);
  EXPECT_EQ(std::string(buf, expected.size()), expected);
  // Room for one root only: the first is copied, the count and bytes still tell all.
  std::memset(buf, 'x', sizeof buf);
  ASSERT_EQ(engine->EnumCdDrives(&count, buf, 4, &bytes), 0);
  EXPECT_EQ(std::string(buf, 4), expected.substr(0, 4));
  EXPECT_EQ(buf[4], 'x');
  EXPECT_EQ(count, drives);
  EXPECT_EQ(bytes, 4 * drives);
  EXPECT_EQ(engine->Release(), 0u);
}
}  // namespace
