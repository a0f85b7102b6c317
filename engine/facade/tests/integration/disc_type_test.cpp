/*
 * Checks ProbeDiscType and ChooseSourceKind against generated disc fixtures placed in virtual
 * drive E. Each case gives the expected disc type and the source kind that a "disk:" address of
 * that drive selects. InsertVirtualDisc replaces E's disc for each case, so all the cases share
 * one drive and run in order.
 */
#include <gtest/gtest.h>

#include "engine/facade/disc_type_probe.h"
#include "engine/interface/player_types.h"
#include "engine/facade/source_selection.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/tests/disc_test_env.h"

namespace {
using disc_test::DiscFixture;

struct Case {
  const char* fixture;
  int type;
  SourceKind source;
};

TEST(DiscType, DecisionTreeOnGeneratedDiscs) {
  disc_test::ScopedDriveSettings settings;
  const Case cases[] = {
      {"vcd-folder", kDiscVideoCd, SourceKind::VideoCd},
      {"vcd-segment-folder", kDiscVideoCdWithSegments, SourceKind::VideoCd},
      {"vcd.cue", kDiscVideoCd, SourceKind::VideoCd},  // no segment items: no SEGMENT folder
      {"dvd-folder", kDiscDvd, SourceKind::Dvd},
      {"dvd.iso", kDiscDvd, SourceKind::Dvd},
      {"empty-folder", kDiscEmpty, SourceKind::CdAudio},
      {"data.iso", kDiscData, SourceKind::CdAudio},
      {"audio.cue", kDiscAudioCd, SourceKind::CdAudio},
      {"mixed.cue", kDiscAudioCd, SourceKind::CdAudio},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', DiscFixture(c.fixture))) << c.fixture;
    int type = 0;
    EXPECT_EQ(ProbeDiscType("E:\\", &type), 0);
    EXPECT_EQ(type, c.type) << c.fixture;
    // Only the first three characters count.
    type = 0;
    EXPECT_EQ(ProbeDiscType("e:\\whatever", &type), 0);
    EXPECT_EQ(type, c.type) << c.fixture;
    // Video CDs with or without segments map to the VideoCd source and DVDs to Dvd; every other
    // type, the empty drive included, maps to CdAudio.
    EXPECT_EQ(ChooseSourceKind("disk:E:\\", &ProbeDiscType), c.source) << c.fixture;
  }
}

// Cue sheets whose files another name, folder or format holds are audio CDs too.
TEST(DiscType, CueSheetsOfEveryShapeAreAudioCds) {
  disc_test::ScopedDriveSettings settings;
  const auto cdaudio = DiscFixture("").parent_path().parent_path() / "cdaudio";
  for (const char* cue : {"named/sheets/Ünïcode disc.cue", "wave/disc.cue", "motorola/disc.cue", "enhanced.cue"}) {
    ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', cdaudio / cue)) << cue;
    int type = 0;
    EXPECT_EQ(ProbeDiscType("E:\\", &type), 0);
    EXPECT_EQ(type, kDiscAudioCd) << cue;
  }
}

TEST(DiscType, EmptyOrUnknownDrives) {
  disc_test::ScopedDriveSettings settings;
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', DiscFixture("data.iso")));
  ASSERT_TRUE(platform::disc::EjectVirtualDisc('E'));
  // An ejected drive, a letter missing from the table and a path that is no drive root all read as
  // empty, with result 0.
  for (const char* drive : {"E:\\", "Q:\\", "/tmp"}) {
    int type = 0;
    EXPECT_EQ(ProbeDiscType(drive, &type), 0);
    EXPECT_EQ(type, kDiscEmpty) << drive;
  }
  int type = 0;
  // Result 4 is reserved for malformed calls: a root without its backslash, or a null root or out
  // pointer.
  EXPECT_EQ(ProbeDiscType("E:", &type), 4);
  EXPECT_EQ(ProbeDiscType(nullptr, &type), 4);
  EXPECT_EQ(ProbeDiscType("E:\\", nullptr), 4);
}
}  // namespace
