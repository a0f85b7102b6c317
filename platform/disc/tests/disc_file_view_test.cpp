#include "platform/disc/disc_file_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <map>
#include <set>

#include "disc_test_env.h"
#include "platform/disc/disc_medium.h"
#include "platform/disc/disc_probe.h"

namespace {
using namespace platform::disc;
using disc_test::DiscFixture;

class DiscFileView : public ::testing::Test {
 protected:
  void Insert(char letter, const std::string& fixture) { ASSERT_TRUE(InsertVirtualDisc(letter, DiscFixture(fixture))); }
  static std::vector<std::string> Names(const std::vector<DiscEntry>& entries) {
    std::vector<std::string> names;
    for (const DiscEntry& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string ReadAll(DiscFile& file) {
    std::string bytes(file.Size(), '\0');
    EXPECT_EQ(file.ReadAt(0, bytes.data(), bytes.size()), static_cast<std::int64_t>(bytes.size()));
    return bytes;
  }
  disc_test::ScopedDriveSettings settings_;
};

TEST(DiscPath, Parse) {
  auto path = ParseDiscPath("e:\\Video_ts/Video_ts.ifo");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->letter, 'E');
  EXPECT_EQ(path->components, (std::vector<std::string>{"Video_ts", "Video_ts.ifo"}));
  EXPECT_FALSE(ParseDiscPath("E:\\..\\etc\\passwd"));
  EXPECT_FALSE(ParseDiscPath("/tmp/x"));
  ASSERT_TRUE(ParseDiscPath("E:\\"));
  EXPECT_TRUE(ParseDiscPath("E:\\")->components.empty());
}

TEST_F(DiscFileView, FolderNamesMatchWithoutCase) {
  Insert('E', "vcd-segment-folder");
  EXPECT_EQ(Names(FindDiscEntries("E:\\MPEGAV")), (std::vector<std::string>{"mpegav"}));
  EXPECT_EQ(Names(FindDiscEntries("e:\\segment\\*.mpg")), (std::vector<std::string>{"ITEM0001.MPG"}));
  EXPECT_EQ(Names(FindDiscEntries("E:\\*.*")), (std::vector<std::string>{"Segment", "mpegav"}));
  EXPECT_TRUE(FindDiscEntries("E:\\VIDEO_TS").empty());
  EXPECT_TRUE(FindDiscEntries("E:\\..\\*.*").empty());
  auto file = OpenDiscFile("E:\\MPEGAV\\avseq01.dat");
  ASSERT_TRUE(file);
  EXPECT_EQ(ReadAll(*file), "x");
}

TEST_F(DiscFileView, IsoImageWithJolietNames) {
  Insert('F', "data.iso");
  EXPECT_EQ(Names(FindDiscEntries("F:\\*.*")), (std::vector<std::string>{"Docs", "README.TXT"}));
  EXPECT_EQ(Names(FindDiscEntries("F:\\docs\\NOTES.TXT")), (std::vector<std::string>{"Notes.txt"}));
  auto file = OpenDiscFile("f:\\readme.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(ReadAll(*file), "hello from the data disc\n");
  // Reads past the end stop at the end.
  char byte = 0;
  EXPECT_EQ(file->ReadAt(file->Size(), &byte, 1), 0);
  EXPECT_FALSE(OpenDiscFile("F:\\Docs"));
}

TEST_F(DiscFileView, DvdImageFindsIfoFilesWithoutCase) {
  Insert('G', "dvd.iso");
  EXPECT_EQ(FindDiscEntries("G:\\Video_ts\\Video_ts.ifo").size(), 1u);
  EXPECT_EQ(FindDiscEntries("G:\\Video_ts\\Vts_01_0.ifo").size(), 1u);
}

TEST_F(DiscFileView, AudioCdRootListsTrackEntries) {
  Insert('E', "audio.cue");
  EXPECT_EQ(Names(FindDiscEntries("E:\\*.*")),
            (std::vector<std::string>{"Track01.cda", "Track02.cda", "Track03.cda"}));
  auto file = OpenDiscFile("E:\\track02.CDA");
  ASSERT_TRUE(file);
  const std::string record = ReadAll(*file);
  ASSERT_EQ(record.size(), 44u);
  EXPECT_EQ(record.substr(0, 4), "RIFF");
  EXPECT_EQ(record.substr(8, 8), "CDDAfmt ");
  EXPECT_EQ(static_cast<unsigned char>(record[22]), 2);  // track number
  std::uint32_t startLsn = 0;
  std::memcpy(&startLsn, record.data() + 28, 4);
  EXPECT_EQ(startLsn, 150u);  // after track 1 (75 sectors) and the 75-sector pregap
  EXPECT_FALSE(OpenDiscFile("E:\\Track04.cda"));
}

TEST_F(DiscFileView, MixedModeShowsTheDataTrack) {
  Insert('E', "mixed.cue");
  EXPECT_EQ(Names(FindDiscEntries("E:\\*.*")), (std::vector<std::string>{"Docs", "README.TXT"}));
  auto file = OpenDiscFile("E:\\README.TXT");
  ASSERT_TRUE(file);
  EXPECT_EQ(ReadAll(*file), "hello from the data disc\n");
}

TEST_F(DiscFileView, VideoCdDatFilesReadAsForm2Payloads) {
  Insert('E', "vcd.cue");
  const auto entries = FindDiscEntries("E:\\MPEGAV\\*.DAT");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "AVSEQ01.DAT");
  auto file = OpenDiscFile("E:\\mpegav\\avseq01.dat");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), entries[0].size);
  ASSERT_EQ(file->Size() % 2324, 0u);
  ASSERT_GT(file->Size(), 2324u * 10);
  // The payloads are the MPEG track: every sector that is not padding starts with a pack
  // header (one pack per sector), so the payload offset within the raw sector is right.
  std::string bytes(file->Size(), '\0');
  ASSERT_EQ(file->ReadAt(0, bytes.data(), bytes.size()), static_cast<std::int64_t>(bytes.size()));
  int packs = 0;
  for (std::size_t offset = 0; offset < bytes.size(); offset += 2324) {
    const std::string payload = bytes.substr(offset, 2324);
    if (payload.find_first_not_of('\0') == std::string::npos) continue;
    EXPECT_EQ(payload.substr(0, 4), std::string("\x00\x00\x01\xBA", 4)) << "sector " << offset / 2324;
    ++packs;
  }
  EXPECT_GT(packs, 10);
  // A read across a sector boundary joins the payloads.
  std::string across(8, '\0'), first(4, '\0'), second(4, '\0');
  ASSERT_EQ(file->ReadAt(2320, across.data(), 8), 8);
  ASSERT_EQ(file->ReadAt(2320, first.data(), 4), 4);
  ASSERT_EQ(file->ReadAt(2324, second.data(), 4), 4);
  EXPECT_EQ(across, first + second);
}

TEST_F(DiscFileView, MissingDiscOrDriveFindsNothing) {
  ASSERT_TRUE(InsertVirtualDisc('E', DiscFixture("data.iso")));
  ASSERT_TRUE(EjectVirtualDisc('E'));
  EXPECT_TRUE(FindDiscEntries("E:\\*.*").empty());
  EXPECT_TRUE(FindDiscEntries("Q:\\*.*").empty());
  EXPECT_FALSE(OpenDiscFile("Q:\\README.TXT"));
}

TEST_F(DiscFileView, DamagedImagesFindNothing) {
  // A truncated ISO (no volume descriptor) and an image of random bytes.
  const auto folder = settings_.folder();
  {
    std::ifstream in(DiscFixture("data.iso"), std::ios::binary);
    std::string head(16 * 2048, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(folder / "truncated.iso", std::ios::binary) << head;
    std::string noise(64 * 2048, '\0');
    std::uint32_t x = 12345;
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    std::ofstream(folder / "noise.iso", std::ios::binary) << noise;
    std::ofstream(folder / "noise.cue") << "FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  }
  for (const char* name : {"truncated.iso", "noise.iso", "noise.cue"}) {
    ASSERT_TRUE(InsertVirtualDisc('E', folder / name));
    EXPECT_TRUE(FindDiscEntries("E:\\*.*").empty()) << name;
    EXPECT_FALSE(OpenDiscFile("E:\\README.TXT")) << name;
    EXPECT_FALSE(DriveHasAudioTrack("E:\\")) << name;
    EXPECT_EQ(VolumeSerial("E:\\"), 0u) << name;
  }
}

// The peak of the process's address space (VmPeak), in KiB.
long PeakAddressSpaceKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
  return 0;
}

// Calls `damage` with the offset of every directory record (ISO 9660 and Joliet) whose name
// starts with `name`.
template <typename Damage>
void ForEachRecordNamed(std::string& image, const std::string& name, Damage damage) {
  std::string joliet;
  for (char c : name) joliet += std::string{'\0', c};
  for (const std::string& stored : {name, joliet})
    for (std::size_t at = image.find(stored); at != std::string::npos; at = image.find(stored, at + 1)) {
      if (at < 33) continue;
      const std::size_t record = at - 33;
      if (static_cast<unsigned char>(image[record + 32]) < stored.size()) continue;
      damage(record);
    }
}

// Sets the declared size of every folder record named `name` to far more than the image holds.
void DamageFolderRecords(std::string& image, const std::string& name) {
  ForEachRecordNamed(image, name, [&](std::size_t record) {
    if (static_cast<unsigned char>(image[record + 32]) != (image[record + 33] == '\0' ? 2 : 1) * name.size() ||
        (image[record + 25] & 2) == 0)
      return;
    const std::uint32_t huge = 0x7F000000u;
    for (int i = 0; i < 4; ++i) {
      image[record + 10 + i] = static_cast<char>(huge >> (8 * i));  // little-endian copy
      image[record + 17 - i] = static_cast<char>(huge >> (8 * i));  // big-endian copy
    }
  });
}

std::string ReadImage(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder whose record declares gigabytes in a small image is not read (the library would
// allocate its whole declared size at every listing); the rest of the disc still reads.
TEST_F(DiscFileView, AFolderLargerThanItsDiscIsNotRead) {
  std::string image = ReadImage(DiscFixture("data.iso"));
  DamageFolderRecords(image, "DOCS");
  DamageFolderRecords(image, "Docs");
  const auto damaged = settings_.folder() / "damaged-folder.iso";
  std::ofstream(damaged, std::ios::binary) << image;
  const auto medium = OpenIsoImageMedium(damaged);
  ASSERT_TRUE(medium);
  const long before = PeakAddressSpaceKib();
  EXPECT_EQ(medium->List({"Docs"}), std::nullopt);
  EXPECT_FALSE(medium->Open({"Docs", "Notes.txt"}));
  EXPECT_LT(PeakAddressSpaceKib() - before, 256 * 1024) << "KiB of address space taken";
  const auto root = medium->List({});
  ASSERT_TRUE(root);
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"Docs", "README.TXT"}));
}

// A record whose name runs past the record's end (libiso9660 would copy it from beyond the
// record, and beyond the folder's sectors at their end): its folder is not read, the rest is.
TEST_F(DiscFileView, AFolderWithANameLongerThanItsRecordIsNotRead) {
  std::string image = ReadImage(DiscFixture("data.iso"));
  // The name as long as the whole record (libiso9660 refuses longer ones).
  ForEachRecordNamed(image, "NOTES.TXT", [&](std::size_t record) { image[record + 32] = image[record]; });
  ForEachRecordNamed(image, "Notes.txt", [&](std::size_t record) { image[record + 32] = image[record]; });
  const auto damaged = settings_.folder() / "damaged-name.iso";
  std::ofstream(damaged, std::ios::binary) << image;
  const auto medium = OpenIsoImageMedium(damaged);
  ASSERT_TRUE(medium);
  EXPECT_EQ(medium->List({"Docs"}), std::nullopt);
  EXPECT_FALSE(medium->Open({"Docs", "Notes.txt"}));
  const auto root = medium->List({});
  ASSERT_TRUE(root);
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"Docs", "README.TXT"}));
}

TEST_F(DiscFileView, AudioTracksAndSerials) {
  struct Case {
    const char* fixture;
    bool audio;
  };
  const Case cases[] = {{"audio.cue", true}, {"mixed.cue", true}, {"data.iso", false},
                        {"vcd.cue", false},  {"dvd-folder", false}};
  std::map<std::string, std::uint32_t> serials;
  for (const Case& c : cases) {
    Insert('E', c.fixture);
    EXPECT_EQ(DriveHasAudioTrack("E:\\"), c.audio) << c.fixture;
    const std::uint32_t serial = VolumeSerial("E:\\");
    EXPECT_NE(serial, 0u) << c.fixture;
    EXPECT_EQ(serial, VolumeSerial(DiscFixture(c.fixture).string())) << c.fixture;
    serials[c.fixture] = serial;
  }
  // The mixed-mode disc carries the data image's volume descriptor, so it has its serial.
  EXPECT_EQ(serials["mixed.cue"], serials["data.iso"]);
  serials.erase("mixed.cue");
  std::set<std::uint32_t> distinct;
  for (const auto& [name, serial] : serials) distinct.insert(serial);
  EXPECT_EQ(distinct.size(), serials.size()) << "serials must differ";
  ASSERT_TRUE(EjectVirtualDisc('E'));
  EXPECT_EQ(VolumeSerial("E:\\"), 0u);
  EXPECT_EQ(VolumeSerial("Q:\\"), 0u);
  EXPECT_EQ(VolumeSerial(DiscFixture("missing.iso").string()), 0u);
}
}  // namespace
