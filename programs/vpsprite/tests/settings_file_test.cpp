// The settings file against damaged and foreign input, and the round trip of every record.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "programs/vpsprite/core/converter_settings.h"
#include "programs/vpsprite/core/option_states.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file must begin with exactly these bytes. A file whose version differs in one digit is ignored
// as a whole.
const std::string kHeader = "VPSPRITE 3.0.0";

// Writes v low byte first, so -1 becomes four 0xFF bytes.
void Append32(Bytes& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
// A record is its 32-bit length followed by its bytes; an empty record is just a length of zero.
void AppendRecord(Bytes& out, const Bytes& record) {
  Append32(out, static_cast<std::int32_t>(record.size()));
  out.insert(out.end(), record.begin(), record.end());
}
Bytes Int(std::int32_t v) {
  Bytes b;
  Append32(b, v);
  return b;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The header can be replaced to build a file of another version or kind.
Bytes WithHeader(const std::vector<Bytes>& records, const std::string& header = kHeader) {
  Bytes out(header.begin(), header.end());
  for (const Bytes& r : records) AppendRecord(out, r);
  return out;
}

// Settings with a known folder, so a test can tell a kept default from a loaded value.
ConverterSettings Defaults() {
  ConverterSettings s;
  s.outputFolder = "/home/u/Videos/";
  return s;
}

// A WAVE page's state record.
Bytes Wav(DWORD advanced, DWORD channels, DWORD rate, DWORD bits) {
  // The record is the raw bytes of a WavOptions.
  WavOptions o{advanced, channels, rate, bits};
  Bytes b(sizeof o);
  std::memcpy(b.data(), &o, sizeof o);
  return b;
}

struct LoadCase {
  const char* name;
  Bytes file;
  ConverterSettings expected;
  WavOptions expectedWav;
};

ConverterSettings With(std::function<void(ConverterSettings&)> change) {
  ConverterSettings s = Defaults();
  change(s);
  return s;
}

TEST(SettingsFile, LoadsEveryEdgeCaseToItsDefaultOrValue) {
  const WavOptions wavDefaults{0, 2, 44100, 16};
  Bytes negativeAfterFolder = WithHeader({Text("/data/out/")});
  // A length of -1 comes right after the folder, so the Int(1) behind it must not be read.
  Append32(negativeAfterFolder, -1);
  AppendRecord(negativeAfterFolder, Int(1));
  Bytes lengthPastEnd = WithHeader({Text("/data/out/"), Int(1)});
  // A length of 1000 with one byte behind it. Reading stops there, but the folder and page read
  // before it stay.
  Append32(lengthPastEnd, 1000);
  lengthPastEnd.push_back(3);
  // The "all records" case shows the file order: folder, source page, output type, policy,
  // shutdown flag, play flag, three page records (empty here) and the WAVE page's record. Integer
  // records of 1 and 8 bytes are passed over without losing the position, so the Int(1) after them
  // lands on the policy.
  const std::vector<LoadCase> cases = {
      {"no file", {}, Defaults(), wavDefaults},
      {"header only", WithHeader({}), Defaults(), wavDefaults},
      {"one version digit differs", WithHeader({Text("/data/"), Int(1)}, "VPSPRITE 3.0.1"), Defaults(), wavDefaults},
      {"short header", Text("VPSPRITE"), Defaults(), wavDefaults},
      {"all records",
       WithHeader({Text("/data/out/"), Int(1), Int(3), Int(0), Int(1), Int(0), {}, {}, {}, Wav(1, 1, 8000, 8)}),
       With([](auto& s) {
         s.outputFolder = "/data/out/";
         s.sourcePage = 1;
         s.outputType = OutputType::kWave;
         s.policy = TargetPolicy::kOverwrite;
         s.shutdownWhenDone = true;
         s.playWhenDone = false;
       }),
       {1, 1, 8000, 8}},
      {"empty folder keeps the default", WithHeader({{}, Int(2)}), With([](auto& s) { s.sourcePage = 2; }), wavDefaults},
      {"values out of range", WithHeader({{}, Int(3), Int(-1), Int(4), Int(7), Int(0)}),
       With([](auto& s) {
         // Page 3, type -1 and policy 4 are out of range and end as page 0, kMpeg4 and kRename.
         // The flag value 7 reads as true.
         s.sourcePage = 0;
         s.outputType = OutputType::kMpeg4;
         s.policy = TargetPolicy::kRename;
         s.shutdownWhenDone = true;
         s.playWhenDone = false;
       }),
       wavDefaults},
      {"integer records of the wrong length are skipped", WithHeader({{}, Bytes{2}, Bytes(8, 1), Int(1)}),
       With([](auto& s) { s.policy = TargetPolicy::kSkip; }), wavDefaults},
      {"a folder longer than the limit is skipped, the rest read",
       WithHeader({Bytes(kMaxFolderRecord + 1, 'a'), Int(2)}), With([](auto& s) { s.sourcePage = 2; }), wavDefaults},
      {"a folder with a zero byte is refused", WithHeader({Text(std::string("/a\0b", 4)), Int(1)}),
       With([](auto& s) { s.sourcePage = 1; }), wavDefaults},
      {"a negative length ends the file", negativeAfterFolder, With([](auto& s) { s.outputFolder = "/data/out/"; }),
       wavDefaults},
      {"a length past the end ends the file", lengthPastEnd,
       With([](auto& s) {
         s.outputFolder = "/data/out/";
         s.sourcePage = 1;
       }),
       wavDefaults},
      {"a short WAVE record gives the defaults", WithHeader({{}, {}, {}, {}, {}, {}, {}, {}, {}, Bytes(12, 1)}),
       Defaults(), wavDefaults},
      {"a WAVE record out of range is normalised", WithHeader({{}, {}, {}, {}, {}, {}, {}, {}, {}, Wav(5, 9, 12345, 24)}),
       Defaults(), {1, 2, 44100, 16}},
  };
  // One folder serves all cases. The file is removed before each case, so a case with no bytes
  // means no file at all.
  test_support::TempFolder folder;
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / "VPSprite.ini";
    std::filesystem::remove(path);
    if (!c.file.empty()) WriteFile(path, c.file);
    CSettingsFile file(path);
    ConverterSettings s = Defaults();
    WavOptionsState wav;
    // Only the WAVE page is passed, so of the page records only the WAVE record is checked.
    LoadConverterSettings(file, s, {nullptr, nullptr, nullptr, &wav});
    // Loading must leave the file closed whatever the input.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(c.expected.outputFolder, s.outputFolder);
    EXPECT_EQ(c.expected.sourcePage, s.sourcePage);
    EXPECT_EQ(c.expected.outputType, s.outputType);
    EXPECT_EQ(c.expected.policy, s.policy);
    EXPECT_EQ(c.expected.shutdownWhenDone, s.shutdownWhenDone);
    EXPECT_EQ(c.expected.playWhenDone, s.playWhenDone);
    EXPECT_EQ(0, std::memcmp(&c.expectedWav, &wav.Options(), sizeof(WavOptions)));
  }
}

TEST(SettingsFile, ReadRecordAsksTheLengthThenReads) {
  test_support::TempFolder folder;
  const auto path = folder / "s.ini";
  WriteFile(path, WithHeader({Text("abc"), {}, Int(7)}));
  CSettingsFile file(path);
  ASSERT_EQ(0, file.OpenRead());
  // A null buffer asks for the length of the next record without consuming it, so asking twice
  // gives 3 both times.
  EXPECT_EQ(3, file.ReadRecord(nullptr, 0));
  EXPECT_EQ(3, file.ReadRecord(nullptr, 0));  // stays pending
  char text[3];
  EXPECT_EQ(3, file.ReadRecord(text, sizeof text));
  EXPECT_EQ(0, std::memcmp(text, "abc", 3));
  // An empty record and the end of the file both answer 0; IsOpen tells them apart, because the
  // file closes at the end.
  EXPECT_EQ(0, file.ReadRecord(nullptr, 0));  // the empty record
  std::int32_t value = 0;
  EXPECT_TRUE(file.ReadInt32Record(&value));
  EXPECT_EQ(7, value);
  EXPECT_EQ(0, file.ReadRecord(nullptr, 0));  // the end of the file
  EXPECT_FALSE(file.IsOpen());
}

TEST(SettingsFile, SavesAndLoadsEveryRecord) {
  test_support::TempFolder folder;
  CSettingsFile file(folder / "VPSprite.ini");
  ConverterSettings saved = Defaults();
  // Non-ASCII text in the folder must come back unchanged.
  saved.outputFolder = "/srv/转换/";
  saved.sourcePage = 2;
  saved.outputType = OutputType::kMp3;
  saved.policy = TargetPolicy::kAsk;
  saved.shutdownWhenDone = true;
  saved.playWhenDone = false;
  WavOptionsState wav;
  wav.Options() = {1, 1, 22050, 8};
  ASSERT_TRUE(SaveConverterSettings(file, saved, {nullptr, nullptr, nullptr, &wav}));
  // Nothing but the file itself is left in the folder (the temporary was renamed).
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.Path()), {}));

  ConverterSettings loaded = Defaults();
  WavOptionsState wavLoaded;
  LoadConverterSettings(file, loaded, {nullptr, nullptr, nullptr, &wavLoaded});
  EXPECT_EQ(saved.outputFolder, loaded.outputFolder);
  EXPECT_EQ(2, loaded.sourcePage);
  EXPECT_EQ(OutputType::kMp3, loaded.outputType);
  EXPECT_EQ(TargetPolicy::kAsk, loaded.policy);
  EXPECT_TRUE(loaded.shutdownWhenDone);
  EXPECT_FALSE(loaded.playWhenDone);
  EXPECT_EQ(0, std::memcmp(&wav.Options(), &wavLoaded.Options(), sizeof(WavOptions)));
}

TEST(SettingsFile, AFolderThatCannotBeWrittenKeepsTheOldFile) {
  test_support::TempFolder folder;
  const auto path = folder / "missing" / "VPSprite.ini";
  CSettingsFile file(path);
  // The folder "missing" does not exist, so the save fails and creates nothing.
  EXPECT_FALSE(SaveConverterSettings(file, Defaults(), {nullptr, nullptr, nullptr, nullptr}));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace

namespace {
std::filesystem::perms ModeOf(const std::filesystem::path& path) {
  // Only the permission bits under the 07777 mask, without the file type.
  return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
}
// Saves the default settings with no page objects.
bool Saves(CSettingsFile& file) { return SaveConverterSettings(file, Defaults(), {nullptr, nullptr, nullptr, nullptr}); }
}  // namespace

// The file is replaced as the INI files are: a link is written through to its target and stays
// a link, the mode the user gave the file stays.
TEST(SettingsFile, ALinkIsWrittenThroughAndTheModeIsKept) {
  namespace fs = std::filesystem;
  test_support::TempFolder folder;
  fs::create_directory(folder / "real");
  const fs::path target = folder / "real" / "VPSprite.ini";
  WriteFile(target, WithHeader({}));
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // A relative link in the folder points to the file in real/, and the save must write through it.
  fs::create_symlink("real/VPSprite.ini", folder / "VPSprite.ini");
  CSettingsFile file(folder / "VPSprite.ini");
  ASSERT_TRUE(Saves(file));
  EXPECT_TRUE(fs::is_symlink(folder / "VPSprite.ini"));
  // The owner-rw, group-r, others-r mode set above is 0644, and it must survive the replacement.
  EXPECT_EQ(fs::perms(0644), ModeOf(target));
  EXPECT_GT(fs::file_size(target), kHeader.size());
  EXPECT_EQ(1, std::distance(fs::directory_iterator(folder / "real"), {})) << "left a temporary file";

  // A second mode shows that the mode is taken from the file rather than fixed at 0644.
  fs::permissions(target, fs::perms(0640));
  ASSERT_TRUE(Saves(file));
  EXPECT_EQ(fs::perms(0640), ModeOf(target));
}

// A file its user made read-only stays as it is: the settings of the run are lost, silently for
// the file (the save reports false).
TEST(SettingsFile, AReadOnlyFileStaysAsItIs) {
  namespace fs = std::filesystem;
  test_support::TempFolder folder;
  // The folder is writable by everyone, so a refused save comes from the file's 0444 mode, not
  // from the folder.
  fs::permissions(folder.Path(), fs::perms::all);
  const fs::path path = folder / "VPSprite.ini";
  const Bytes old = WithHeader({Text("/old/")});
  WriteFile(path, old);
  fs::permissions(path, fs::perms(0444));
  // The save runs inside test_support::RunUnprivileged, and its result comes back as 1 or 0.
  const int saved = test_support::RunUnprivileged([&] {
    CSettingsFile file(path);
    return Saves(file) ? 1 : 0;
  });
  EXPECT_EQ(0, saved);
  EXPECT_EQ(fs::perms(0444), ModeOf(path));
  std::ifstream in(path, std::ios::binary);
  // The old bytes must be intact, not partly overwritten.
  EXPECT_EQ(old, Bytes(std::istreambuf_iterator<char>(in), {}));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(folder.Path()), {})) << "left a temporary file";
}
