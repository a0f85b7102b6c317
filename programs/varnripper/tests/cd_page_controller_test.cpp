// The CD page's work on virtual drives with generated images, without a window.
#include "programs/varnripper/core/cd_page_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"

namespace varnripper {
namespace {
namespace fs = std::filesystem;

// The fixture writes a drives.ini that maps letters to cue images and points MORVANE_DRIVES at it.
// The controller's drive list then holds exactly these two drives.
class CdPageControllerTest : public ::testing::Test {
 protected:
  // E: holds three audio tracks, G: a disc whose third track is data.
  void SetUp() override {
    std::ofstream(folder_ / "drives.ini") << "[Drives]\nE=" << test_support::FixturePath("ripper/tones.cue").string()
                                          << "\nG=" << test_support::FixturePath("ripper/extra.cue").string() << "\n";
    // env_ is declared after folder_, so the variable goes away before the folder holding
    // drives.ini.
    env_ = std::make_unique<test_support::ScopedEnv>("MORVANE_DRIVES", (folder_ / "drives.ini").string());
  }

  test_support::TempFolder folder_;
  std::unique_ptr<test_support::ScopedEnv> env_;
};

// OpenDrive takes an index in ListDrives order: 1 opens G and 0 opens E.
TEST_F(CdPageControllerTest, DrivesOpenByTheirOwnLettersAndBroadcastsOfOthersAreIgnored) {
  TCdPageController cd;
  ASSERT_EQ(cd.ListDrives().size(), 2u);
  ASSERT_TRUE(cd.OpenDrive(1));
  EXPECT_EQ(cd.DriveLetter(), 'G');
  const TrackListing& listing = cd.ReadTrackList();
  EXPECT_TRUE(listing.readable);
  EXPECT_FALSE(listing.enabled) << "a disc with a data track";

  ASSERT_TRUE(cd.OpenDrive(0));
  EXPECT_EQ(cd.DriveLetter(), 'E');
  EXPECT_EQ(cd.ReadTrackList().items.size(), 3u);
  const auto volume = [](char letter) {
    // The unit mask has one bit per letter counted from A, so E is bit 4.
    return DEV_BROADCAST_VOLUME{sizeof(DEV_BROADCAST_VOLUME), DBT_DEVTYP_VOLUME, 0, 1u << (letter - 'A'), DBTF_MEDIA};
  };
  const DEV_BROADCAST_VOLUME ours = volume('E'), other = volume('G');
  EXPECT_TRUE(cd.ConcernsDrive(&ours));
  EXPECT_FALSE(cd.ConcernsDrive(&other));
  EXPECT_TRUE(cd.ConcernsDrive(nullptr)) << "a broadcast naming no volume may be ours";
}

TEST_F(CdPageControllerTest, ThePlanHoldsTheCheckedTracksWithTheirEditedCaptions) {
  TCdPageController cd;
  cd.ListDrives();
  ASSERT_TRUE(cd.OpenDrive(0));
  const TrackListing& listing = cd.ReadTrackList();
  ASSERT_EQ(listing.items.size(), 3u);
  EXPECT_FALSE(cd.PlanRip({{false, "a"}, {false, "b"}, {false, "c"}})) << "nothing checked";
  // The fourth entry has no list item and is ignored. listIndex keeps the list positions, 0 and 2.
  const std::optional<RipPlan> plan = cd.PlanRip({{true, "first"}, {false, "b"}, {true, "third"}, {true, "beyond"}});
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->job.tracks.size(), 2u);
  EXPECT_EQ(plan->job.tracks[0].listIndex, 0);
  EXPECT_EQ(plan->job.tracks[0].caption, "first");
  EXPECT_EQ(plan->job.tracks[1].listIndex, 2);
  EXPECT_EQ(plan->job.tracks[1].caption, "third");
  // The needed space is each checked item's SizeMB turned back into bytes, rounded, and summed.
  const auto bytes = [](const TrackListItem& item) { return static_cast<uint64_t>(std::llround(item.info.SizeMB * 1048576)); };
  EXPECT_EQ(plan->neededBytes, bytes(listing.items[0]) + bytes(listing.items[2]));

  RipJob job = plan->job;
  // With true as the last argument the job gets WAVE output; the drive root comes from the open
  // drive's letter.
  cd.CompleteJob(job, folder_ / "out", true);
  EXPECT_EQ(job.driveRoot, "E:\\");
  EXPECT_EQ(job.outputType, TOutputType::Wave);
  EXPECT_EQ(job.handle, cd.Handle());
}

TEST_F(CdPageControllerTest, TheOutputFolderIsMadeAgainAndItsRoomChecked) {
  const fs::path gone = folder_ / "gone" / "music";
  // An empty string means success, and missing parent folders are created along the way.
  EXPECT_EQ(TCdPageController::PrepareOutputFolder(gone, 1), "");
  EXPECT_TRUE(fs::is_directory(gone));
  // No file system has UINT64_MAX bytes free, so the free-space message must appear.
  EXPECT_NE(TCdPageController::PrepareOutputFolder(gone, UINT64_MAX).find("没有足够的磁盘空间"), std::string::npos);
  std::ofstream(folder_ / "file") << "x";
  // A path below a regular file can never be created, which yields the folder error.
  EXPECT_NE(TCdPageController::PrepareOutputFolder(folder_ / "file" / "sub", 1).find("无法创建文件夹"), std::string::npos);
}

}  // namespace
}  // namespace varnripper
