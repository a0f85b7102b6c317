/*
 * Opens a DVD image placed in virtual drive E through the public engine, using a "disk:E:\"
 * address, and checks that the DVD player answers. The title and chapter counts must match the
 * image, and MenuCommand must give the DVD player's refusal. The image path comes from
 * MORVANE_FIXTURES, or from "fixtures" when that variable is unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/interface/ivm_player.h"
#include "engine/interface/player_types.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/tests/disc_test_env.h"

namespace {

// A DVD-Video disc in a drive opens through the engine as the DVD player.
TEST(DvdSource, DiskAddressOfADvdOpensTheDvdPlayer) {
  disc_test::ScopedDriveSettings settings;
  const char* root = std::getenv("MORVANE_FIXTURES");
  const auto disc = std::filesystem::path(root ? root : "fixtures") / "dvd" / "dvd.iso";
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', disc));
  IVMPlayer* engine = nullptr;
  ASSERT_EQ(CreateVMPlayer(&engine), S_OK);
  ASSERT_EQ(engine->Open("disk:E:\\"), kPlayerOk);
  int titles = 0, current = -1;
  EXPECT_EQ(engine->GetTitleInfo(&titles, &current), kPlayerOk);
  EXPECT_EQ(titles, 2);
  int chapters = 0;
  // Chapters are asked for title 1, which holds three of them.
  EXPECT_EQ(engine->GetChapterInfo(1, &chapters, nullptr), kPlayerOk);
  EXPECT_EQ(chapters, 3);
  EXPECT_EQ(engine->MenuCommand(1, 4), kPlayerNotNow) << "a DVD operation, not the base's 3";
  EXPECT_EQ(engine->Close(0), kPlayerOk);
  engine->Release();
}

}  // namespace
