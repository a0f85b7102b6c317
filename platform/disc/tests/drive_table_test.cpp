/*
 * Checks the drive table against disc fixtures and a drives.ini written per test: how a drive
 * letter is read from text, how a disc source is sorted into a medium kind, which keys of the
 * [Drives] section become virtual drives, which texts name a drive root, and that insert and eject
 * change what a drive holds without removing it. Each test that touches drives.ini first makes a
 * ScopedDriveSettings, so it reads and writes a fresh temporary folder of its own.
 */
#include "platform/disc/drive_table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "disc_test_env.h"

namespace {
using namespace platform::disc;
using disc_test::DiscFixture;

// The letter is accepted in either case and returned uppercase, and a colon must follow it: a bare
// "E", a digit and a device path give no letter.
TEST(DriveTable, DriveLetterOf) {
  EXPECT_EQ(DriveLetterOf("e:\\"), 'E');
  EXPECT_EQ(DriveLetterOf("F:\\MPEGAV"), 'F');
  EXPECT_EQ(DriveLetterOf("G:"), 'G');
  EXPECT_EQ(DriveLetterOf("/dev/sr0"), std::nullopt);
  EXPECT_EQ(DriveLetterOf("1:\\"), std::nullopt);
  EXPECT_EQ(DriveLetterOf("E"), std::nullopt);
}

// A .bin counts as a cue image just like a .cue; a missing path, empty text and an ordinary file
// inside a folder all give None.
TEST(DriveTable, ClassifySource) {
  EXPECT_EQ(ClassifySource(DiscFixture("vcd-folder")), MediumKind::Folder);
  EXPECT_EQ(ClassifySource(DiscFixture("data.iso")), MediumKind::IsoImage);
  EXPECT_EQ(ClassifySource(DiscFixture("audio.cue")), MediumKind::CueImage);
  EXPECT_EQ(ClassifySource(DiscFixture("audio.bin")), MediumKind::CueImage);
  EXPECT_EQ(ClassifySource(DiscFixture("missing.iso")), MediumKind::None);
  EXPECT_EQ(ClassifySource(DiscFixture("vcd-folder/MPEGAV/AVSEQ01.DAT")), MediumKind::None);
  EXPECT_EQ(ClassifySource(""), MediumKind::None);
}

// Written out of order on purpose: "e:" comes after "F" in the file but E must come first in the
// table, so drives are sorted by letter, and the key may carry a colon and be lowercase. "G="
// makes a drive with no medium rather than no drive.
TEST(DriveTable, ReadsVirtualDrivesFromIni) {
  disc_test::ScopedDriveSettings settings;
  std::ofstream(settings.drivesIni()) << "[Drives]\n"
                                      << "F=" << DiscFixture("data.iso").string() << "\n"
                                      << "e:=" << DiscFixture("vcd-folder").string() << "\n"
                                      << "G=\n"
                                      << "C=" << DiscFixture("data.iso").string() << "\n"
                                      << "HX=" << DiscFixture("data.iso").string() << "\n";
  const std::vector<Drive> drives = LoadDriveTable();
  std::vector<Drive> virtualDrives;
  // Only virtual drives are kept, since the table may also list real devices of the machine.
  for (const Drive& d : drives)
    if (d.isVirtual) virtualDrives.push_back(d);
  ASSERT_EQ(virtualDrives.size(), 3u);  // C: and "HX" are not drive keys
  EXPECT_EQ(virtualDrives[0].Root(), "E:\\");
  EXPECT_EQ(virtualDrives[0].kind, MediumKind::Folder);
  EXPECT_EQ(virtualDrives[1].Root(), "F:\\");
  EXPECT_EQ(virtualDrives[1].kind, MediumKind::IsoImage);
  EXPECT_EQ(virtualDrives[2].Root(), "G:\\");
  EXPECT_EQ(virtualDrives[2].kind, MediumKind::None);
  EXPECT_TRUE(virtualDrives[2].source.empty());
}

// G: holds no disc yet still counts as a root; F: is absent from drives.ini, so it does not.
TEST(DriveTable, IsCdDriveRootNamesOnlyDriveRoots) {
  disc_test::ScopedDriveSettings settings;
  std::ofstream(settings.drivesIni()) << "[Drives]\nE=" << DiscFixture("vcd-folder").string() << "\nG=\n";
  const struct {
    const char* text;
    bool root;
  } cases[] = {
      {"E:\\", true}, {"e:\\", true}, {"E:/", true}, {"E:", true}, {"G:\\", true},  // a drive without a disc
      {"F:\\", false}, {"E:\\MPEGAV", false}, {"E:x", false}, {"E", false}, {"", false}, {"/dev/sr0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCdDriveRoot(c.text), c.root) << c.text;
}

// Insert accepts a lowercase letter; after eject FindDrive still finds E, now with kind None.
TEST(DriveTable, InsertAndEjectKeepTheDrive) {
  disc_test::ScopedDriveSettings settings;
  ASSERT_TRUE(InsertVirtualDisc('e', DiscFixture("audio.cue")));
  std::optional<Drive> drive = FindDrive('E');
  ASSERT_TRUE(drive);
  EXPECT_EQ(drive->kind, MediumKind::CueImage);
  ASSERT_TRUE(EjectVirtualDisc('E'));
  drive = FindDrive('E');
  ASSERT_TRUE(drive);
  EXPECT_EQ(drive->kind, MediumKind::None);
  EXPECT_FALSE(EjectVirtualDisc('K'));   // no such drive
  EXPECT_FALSE(InsertVirtualDisc('B', DiscFixture("data.iso")));  // not an optical letter
  // A folder whose name holds a line break would add lines to drives.ini.
  const std::filesystem::path odd = settings.folder() / "disc\n[Drives]\nG=";
  std::filesystem::create_directories(odd);
  EXPECT_FALSE(InsertVirtualDisc('F', odd));
  EXPECT_FALSE(FindDrive('F'));
  EXPECT_FALSE(FindDrive('G'));
}
}  // namespace
