// The CD access library's entry points on generated disc images.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/tests/log_capture.h"
#include "platform/disc/drive_table.h"
#include "ripper/cdaccess/cd_records.h"
#include "ripper/cdaccess/drive_catalog.h"

namespace {

// Fixture paths sit under the ripper folder of the directory named by MORVANE_FIXTURES, which the
// tests need to have set.
std::string Fixture(const char* name) {
  return std::string(std::getenv("MORVANE_FIXTURES")) + "/ripper/" + name;
}

class CdAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test sees the same five drives, E through H and K, each backed by an image file. K's
    // image does not exist, so K opens but has no disc that can be read.
    varnrip::UseDriveCatalog(std::make_shared<varnrip::FixedDriveCatalog>(
        std::vector<varnrip::CatalogDrive>{{'E', Fixture("tones.cue"), true},
                                           {'F', Fixture("mixed.cue"), true},
                                           {'G', Fixture("high.cue"), true},
                                           {'H', Fixture("disc.toc"), true},
                                           {'K', Fixture("missing.cue"), true}}));
  }
  void TearDown() override {
    // Clearing injected faults and the catalog keeps one test's setup out of the next. With no
    // catalog set, drives come from the platform's drive table, as the last test relies on.
    VarnRipFailSectors(nullptr, 0);
    varnrip::UseDriveCatalog(nullptr);
  }

  static CdHandle Open(char letter) {
    // The drive is named by its letter's index from A on adapter 0. A request on adapter 1 gets no
    // handle, as shown below.
    CdHandleRequest request{12, 1, 0, static_cast<uint8_t>(letter - 'A'), 0, {}};
    return GetCDHandle(&request);
  }

  struct Read {
    std::vector<uint8_t> storage;
    // The record header and its trailing sector buffer share one allocation, seen through this
    // cast.
    CdReadRecord* record() { return reinterpret_cast<CdReadRecord*>(storage.data()); }
  };
  // A read record with room for 27 frames, like the ripper allocates it.
  static Read Request(uint32_t start, uint32_t count, uint32_t room = 27) {
    Read read;
    // Zero-filled room for the header plus `room` frames of 2352 bytes each. The buffer-too-small
    // message confirms the size: 26 frames give 61152 bytes.
    read.storage.assign(sizeof(CdReadRecord) + room * kCdFrameBytes, 0);
    read.record()->startFrame = start;
    read.record()->frameCount = count;
    read.record()->bufferLength = room * kCdFrameBytes;
    // returnedLength and startOffset start as junk, so the tests can see the library overwrite
    // them: startOffset with 0, and returnedLength with 0 on failure.
    read.record()->returnedLength = 0xDEAD;
    read.record()->startOffset = 77;
    return read;
  }

  // Track number and sector address stamped at the head of a sector by the fixture.
  static std::pair<int, uint32_t> Stamp(const uint8_t* sector) {
    // Each fixture sector begins with "SCT" and the track number byte, followed by the 4-byte
    // sector address in host byte order.
    EXPECT_EQ(std::memcmp(sector, "SCT", 3), 0);
    uint32_t address;
    std::memcpy(&address, sector + 4, 4);
    return {sector[3], address};
  }

  // Counts sign changes of the left channel, skipping the first four stereo samples of each frame
  // that hold the stamp. There are two crossings per cycle over frames × 588 samples at 44100 Hz.
  // For example, 27 frames last 0.36 s, so about 317 crossings mean 440 Hz.
  static double ToneFrequency(const uint8_t* data, uint32_t frames) {
    int crossings = 0;
    int16_t previous = 0;
    for (uint32_t f = 0; f < frames; ++f) {
      for (int sample = 4; sample < kCdFrameBytes / 4; ++sample) {  // skip the stamp
        int16_t left;
        std::memcpy(&left, data + f * kCdFrameBytes + sample * 4, 2);
        if ((left >= 0) != (previous >= 0)) ++crossings;
        previous = left;
      }
    }
    return crossings / 2.0 / (frames * 588 / 44100.0);
  }
};

TEST_F(CdAccess, ListsDrivesByLetterWithinTheCallersLimit) {
  CdDriveList list{};
  list.maxEntries = 8;
  GetCDList(&list);
  // Five drives are in the catalog, listed in letter order.
  ASSERT_EQ(list.numEntries, 5);
  EXPECT_EQ(list.entries[0].target, 'E' - 'A');
  EXPECT_EQ(list.entries[3].target, 'H' - 'A');
  EXPECT_STREQ(list.entries[0].idText, "E: Virtual tones.cue");
  // After the limit is lowered to 2, the third entry, which the first call filled, must read as
  // empty.
  list.maxEntries = 2;
  GetCDList(&list);
  EXPECT_EQ(list.numEntries, 2);
  EXPECT_EQ(list.entries[2].idText[0], '\0');
}

TEST_F(CdAccess, UnknownDrivesGetNoHandleAndUnreadableDiscsNoContents) {
  // Z is not in the catalog, so the handle is 0.
  EXPECT_EQ(Open('Z'), 0u);
  const CdHandle missing = Open('K');  // the drive is there, its image is not
  ASSERT_NE(missing, 0u);
  CdTableOfContents toc;
  EXPECT_EQ(ReadTOC(missing, &toc), 0);
  auto read = Request(0, 1);
  EXPECT_EQ(ReadCDAudioLBA(missing, read.record()), 0);
  CloseCDHandle(missing);
  CdHandleRequest otherAdapter{12, 1, 1, 'E' - 'A', 0, {}};
  EXPECT_EQ(GetCDHandle(&otherAdapter), 0u);
  EXPECT_EQ(GetCDHandle(nullptr), 0u);
}

TEST_F(CdAccess, TableOfContentsOfImagesWithPregaps) {
  const CdHandle handle = Open('E');
  ASSERT_NE(handle, 0u);
  // Asking for the table of contents to be read again succeeds (1) on a valid handle.
  EXPECT_EQ(ModifyCDParms(handle, kCdParmRereadToc, 1), 1);
  CdTableOfContents toc;
  ASSERT_EQ(ReadTOC(handle, &toc), 1);
  EXPECT_EQ(toc.firstTrack, 1);
  EXPECT_EQ(toc.lastTrack, 3);
  // The little-endian length 34 is 2 header bytes plus 8 bytes for each of three tracks and the
  // lead-out.
  EXPECT_EQ(toc.dataLength[0] | toc.dataLength[1] << 8, 34);
  struct Entry { uint8_t number, m, s, f; };
  // Addresses carry the 150-frame offset. Track 1 at 0:2:0 is sector 0, track 2 at 0:7:0 is sector
  // 375, track 3 at 0:10:26 is sector 626, and the lead-out at 0:13:51 is sector 876.
  const Entry expected[] = {{1, 0, 2, 0}, {2, 0, 7, 0}, {3, 0, 10, 26}, {0xAA, 0, 13, 51}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(toc.entries[i].trackNumber, expected[i].number);
    EXPECT_EQ(toc.entries[i].adrControl & kControlDataMask, 0);
    const uint8_t address[4] = {0, expected[i].m, expected[i].s, expected[i].f};
    EXPECT_EQ(std::memcmp(toc.entries[i].address, address, 4), 0);
  }
  EXPECT_EQ(CloseCDHandle(handle), 1);
  // A closed handle no longer answers.
  EXPECT_EQ(ReadTOC(handle, &toc), 0);
}

TEST_F(CdAccess, FirstTrackAboveOneFromCueAndTocImages) {
  for (char letter : {'G', 'H'}) {
    SCOPED_TRACE(letter);
    const CdHandle handle = Open(letter);
    ASSERT_NE(handle, 0u);
    CdTableOfContents toc;
    ASSERT_EQ(ReadTOC(handle, &toc), 1);
    EXPECT_EQ(toc.lastTrack - toc.firstTrack, 1);
    // The cue and toc images describe the same disc: tracks at sectors 0 and 80 and the lead-out
    // at 170, each shown here with the 150-frame offset added.
    EXPECT_EQ(toc.entries[0].address[2] * 75 + toc.entries[0].address[3], 150);
    EXPECT_EQ(toc.entries[1].address[2] * 75 + toc.entries[1].address[3], 150 + 80);
    EXPECT_EQ(toc.entries[2].address[1] * 4500 + toc.entries[2].address[2] * 75 +
                  toc.entries[2].address[3],
              150 + 170);
    auto read = Request(80, 3);
    ASSERT_EQ(ReadCDAudioLBA(handle, read.record()), 1);
    // The stamp holds the plain sector number (80), without the 150 offset.
    EXPECT_EQ(Stamp(read.record()->buffer).second, 80u);
    CloseCDHandle(handle);
  }
  const CdHandle high = Open('G');
  CdTableOfContents toc;
  ASSERT_EQ(ReadTOC(high, &toc), 1);
  EXPECT_EQ(toc.firstTrack, 5);
  EXPECT_EQ(toc.entries[1].trackNumber, 6);
  CloseCDHandle(high);
}

TEST_F(CdAccess, A101SectorTrackReadsIn27FrameChunks) {
  const CdHandle handle = Open('E');
  ASSERT_NE(handle, 0u);
  uint32_t sector = 375;
  std::vector<uint32_t> counts;
  while (sector < 476) {
    const uint32_t left = 476 - sector;
    // Takes 27 sectors unless fewer remain: 101 sectors from 375 split as 27 + 27 + 27 + 20.
    const uint32_t count = left < 28 ? left : 27;
    auto read = Request(sector, count);
    ASSERT_EQ(ReadCDAudioLBA(handle, read.record()), 1) << sector;
    ASSERT_EQ(read.record()->returnedLength, count * kCdFrameBytes);
    ASSERT_EQ(read.record()->startOffset, 0);
    for (uint32_t i = 0; i < count; ++i) {
      const auto [track, address] = Stamp(read.record()->buffer + i * kCdFrameBytes);
      ASSERT_EQ(track, 2);
      ASSERT_EQ(address, sector + i);
    }
    counts.push_back(count);
    sector += count;
  }
  EXPECT_EQ(counts, (std::vector<uint32_t>{27, 27, 27, 20}));
  CloseCDHandle(handle);
}

TEST_F(CdAccess, EachTrackCarriesItsOwnTone) {
  const CdHandle handle = Open('E');
  struct Case { uint32_t sector; double hz; };
  // Sectors 0, 400 and 700 fall in tracks 1, 2 and 3. Each track's tone is checked within 3 %.
  for (const Case c : {Case{0, 440}, Case{400, 660}, Case{700, 880}}) {
    auto read = Request(c.sector, 27);
    ASSERT_EQ(ReadCDAudioLBA(handle, read.record()), 1);
    EXPECT_NEAR(ToneFrequency(read.record()->buffer, 27), c.hz, c.hz * 0.03) << c.sector;
  }
  CloseCDHandle(handle);
}

TEST_F(CdAccess, ReadsPastTheLeadOutOrOfDataTracksFail) {
  const CdHandle tones = Open('E');
  const CdHandle mixed = Open('F');
  struct Case { CdHandle handle; uint32_t start, count; int result; };
  // The tones lead-out is sector 876: 870 + 6 ends exactly there, while 870 + 7 and 876 + 1 cross
  // it, and a start of 0xFFFFFFFF is out of range. On the mixed disc, sectors below 200 are data,
  // so 190 + 20 fails. Its lead-out is 320: 293 + 27 fits, 294 + 27 does not.
  for (const Case c : {Case{tones, 870, 6, 1}, Case{tones, 870, 7, 0}, Case{tones, 876, 1, 0},
                       Case{tones, 0xFFFFFFFF, 2, 0}, Case{mixed, 0, 27, 0},
                       Case{mixed, 190, 20, 0}, Case{mixed, 200, 27, 1},
                       Case{mixed, 293, 27, 1}, Case{mixed, 294, 27, 0}}) {
    SCOPED_TRACE(testing::Message() << c.start << "+" << c.count);
    auto read = Request(c.start, c.count);
    EXPECT_EQ(ReadCDAudioLBA(c.handle, read.record()), c.result);
    // On success the reported length is exactly count × 2352 bytes. On failure it is 0, and
    // startOffset is 0 in both cases.
    EXPECT_EQ(read.record()->returnedLength, c.result ? c.count * kCdFrameBytes : 0u);
    EXPECT_EQ(read.record()->startOffset, 0);
  }
  CdTableOfContents toc;
  ASSERT_EQ(ReadTOC(mixed, &toc), 1);
  EXPECT_EQ(toc.entries[0].adrControl & kControlDataMask, kControlDataMask);
  EXPECT_EQ(toc.entries[1].adrControl & kControlDataMask, 0);
  CloseCDHandle(tones);
  CloseCDHandle(mixed);
}

TEST_F(CdAccess, NeverReportsBytesOutsideTheCallersBuffer) {
  const CdHandle handle = Open('E');
  auto read = Request(0, 27, 26);  // room for 26 frames only
  EXPECT_EQ(ReadCDAudioLBA(handle, read.record()), 0);
  EXPECT_EQ(read.record()->returnedLength, 0u);
  EXPECT_EQ(read.record()->startOffset, 0);
  // In 32-bit arithmetic, 0x80000000 × 2352 wraps to exactly 0, so this count could look as if it
  // fits one frame of room. The call must still fail and report 0 bytes.
  auto huge = Request(0, 0x80000000u, 1);
  EXPECT_EQ(ReadCDAudioLBA(handle, huge.record()), 0);
  EXPECT_EQ(huge.record()->returnedLength, 0u);
  CloseCDHandle(handle);
}

TEST_F(CdAccess, InjectedFaultFailsOnlyReadsTouchingTheSector) {
  const CdHandle handle = Open('E');
  const int32_t bad[] = {400};
  VarnRipFailSectors(bad, 1);
  // Sectors 375 to 401 include the failing sector 400, while the read from 401 does not touch it.
  auto touching = Request(375, 27);
  EXPECT_EQ(ReadCDAudioLBA(handle, touching.record()), 0);
  EXPECT_EQ(touching.record()->returnedLength, 0u);
  auto after = Request(401, 27);
  EXPECT_EQ(ReadCDAudioLBA(handle, after.record()), 1);
  VarnRipFailSectors(nullptr, 0);
  // Clearing the faults lets the same record read successfully.
  EXPECT_EQ(ReadCDAudioLBA(handle, touching.record()), 1);
  CloseCDHandle(handle);
}

TEST_F(CdAccess, FaultsCanComeFromTheEnvironment) {
  // The variable is unset right after the handle opens, yet its faults still apply to this handle.
  // Reads from 0 and from 400 cover sectors 10 and 420, while 100 to 126 touches neither.
  setenv("MORVANE_CD_FAIL_SECTORS", "10,420", 1);
  const CdHandle handle = Open('E');
  unsetenv("MORVANE_CD_FAIL_SECTORS");
  for (uint32_t start : {0u, 400u}) {
    auto read = Request(start, 27);
    EXPECT_EQ(ReadCDAudioLBA(handle, read.record()), 0) << start;
  }
  auto clean = Request(100, 27);
  EXPECT_EQ(ReadCDAudioLBA(handle, clean.record()), 1);
  CloseCDHandle(handle);
}

// Each refusal names the drive or the read and why, in the "ripper" log, only when asked.
TEST_F(CdAccess, RefusalsLogTheirCause) {
  // This test's own catalog adds L, a device path that cannot be opened.
  varnrip::UseDriveCatalog(std::make_shared<varnrip::FixedDriveCatalog>(std::vector<varnrip::CatalogDrive>{
      {'E', Fixture("tones.cue"), true}, {'K', Fixture("missing.cue"), true}, {'L', "/nonexistent/sr9", false}}));
  struct Case {
    const char* name;
    std::function<void()> refused;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"device that cannot be opened", [] { EXPECT_EQ(Open('L'), 0u); },
       "drive L: (/nonexistent/sr9): cannot open the device: No such file or directory"},
      {"drive not in the table", [] { EXPECT_EQ(Open('Q'), 0u); }, "CD access: no drive Q: in the drive table"},
      {"missing image",
       [] {
         const CdHandle handle = Open('K');
         CdTableOfContents toc;
         EXPECT_EQ(ReadTOC(handle, &toc), 0);
         CloseCDHandle(handle);
       },
       "drive K: (" + Fixture("missing.cue") + "): no disc that can be read"},
      {"read past the lead-out",
       [] {
         const CdHandle handle = Open('E');
         auto read = Request(900000, 1);
         EXPECT_EQ(ReadCDAudioLBA(handle, read.record()), 0);
         CloseCDHandle(handle);
       },
       "drive E: (" + Fixture("tones.cue") + "): cannot read 1 audio sectors from sector 900000"},
      {"buffer too small",
       [] {
         const CdHandle handle = Open('E');
         auto read = Request(0, 27, 26);
         EXPECT_EQ(ReadCDAudioLBA(handle, read.record()), 0);
         CloseCDHandle(handle);
       },
       "CD access: 27 frames do not fit a buffer of 61152 bytes"},
      {"sector set to fail",
       [] {
         const CdHandle handle = Open('E');
         const int32_t bad[] = {400};
         // Faults are cleared inside the lambda because each case runs twice.
         VarnRipFailSectors(bad, 1);
         auto read = Request(375, 27);
         EXPECT_EQ(ReadCDAudioLBA(handle, read.record()), 0);
         VarnRipFailSectors(nullptr, 0);
         CloseCDHandle(handle);
       },
       "the read of 27 sectors from sector 375 touches a sector set to fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // With no log channel enabled, a refusal must write nothing. Only the "ripper" capture sees
      // the prefix and the cause.
      LogCapture off("");
      c.refused();
      EXPECT_EQ(off.Text(), "");
    }
    LogCapture capture("ripper");
    c.refused();
    EXPECT_NE(capture.Text().find("morvane[ripper] "), std::string::npos) << capture.Text();
    EXPECT_NE(capture.Text().find(c.expected), std::string::npos) << capture.Text();
  }
}

TEST_F(CdAccess, UnknownParametersAndHandlesAreRefused) {
  const CdHandle handle = Open('E');
  // Parameter 35 is not one the library knows, and handle + 1000 is not an open handle.
  EXPECT_EQ(ModifyCDParms(handle, 35, 1), 0);
  EXPECT_EQ(ModifyCDParms(handle + 1000, kCdParmRereadToc, 1), 0);
  EXPECT_EQ(CloseCDHandle(handle), 1);
  // A second close of the same handle fails.
  EXPECT_EQ(CloseCDHandle(handle), 0);
}

}  // namespace

namespace {

// The platform's drive table names the drives: virtual drives from drives.ini.
TEST(CdAccessDriveTable, VirtualDrivesAndDiscChanges) {
  namespace fs = std::filesystem;
  // The folder name includes the process id, so concurrent runs do not share an ini file.
  const fs::path folder = fs::temp_directory_path() / ("cd_drives_" + std::to_string(::getpid()));
  fs::create_directories(folder / "disc");
  const fs::path ini = folder / "drives.ini";
  // W and X point at toc and cue images, Y at an empty folder, and Z at nothing.
  std::ofstream(ini) << "[Drives]\nW=" << Fixture("disc.toc") << "\nX=" << Fixture("tones.cue")
                      << "\nY=" << (folder / "disc").string() << "\nZ=\n";
  setenv("MORVANE_DRIVES", ini.c_str(), 1);
  // With the catalog cleared, drives are read from the ini named by MORVANE_DRIVES.
  varnrip::UseDriveCatalog(nullptr);

  CdDriveList list{};
  list.maxEntries = 8;
  GetCDList(&list);
  std::vector<std::string> texts;
  for (int i = 0; i < list.numEntries; ++i) texts.emplace_back(list.entries[i].idText);
  // Only the last four entries are checked, since other drives may be listed before them.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[texts.size() - 4], "W: Virtual disc.toc");
  EXPECT_EQ(texts[texts.size() - 3], "X: Virtual tones.cue");
  EXPECT_EQ(texts[texts.size() - 2], "Y: Virtual drive");
  EXPECT_EQ(texts[texts.size() - 1], "Z: Virtual drive");

  CdHandleRequest tocRequest{12, 1, 0, 'W' - 'A', 0, {}};
  const CdHandle tocDrive = GetCDHandle(&tocRequest);
  CdTableOfContents tocOfImage;
  ASSERT_EQ(ReadTOC(tocDrive, &tocOfImage), 1);
  EXPECT_EQ(tocOfImage.lastTrack, 2);
  CloseCDHandle(tocDrive);

  CdHandleRequest request{12, 1, 0, 'Z' - 'A', 0, {}};
  const CdHandle empty = GetCDHandle(&request);
  ASSERT_NE(empty, 0u);  // a drive without a disc opens; its table of contents does not
  CdTableOfContents toc;
  ModifyCDParms(empty, kCdParmRereadToc, 1);
  EXPECT_EQ(ReadTOC(empty, &toc), 0);
  // Inserting high.cue into Z and rereading gives that image's first track, 5.
  ASSERT_TRUE(platform::disc::InsertVirtualDisc('Z', Fixture("high.cue")));
  ModifyCDParms(empty, kCdParmRereadToc, 1);
  ASSERT_EQ(ReadTOC(empty, &toc), 1);
  EXPECT_EQ(toc.firstTrack, 5);
  CloseCDHandle(empty);

  unsetenv("MORVANE_DRIVES");
  fs::remove_all(folder);
}

}  // namespace
