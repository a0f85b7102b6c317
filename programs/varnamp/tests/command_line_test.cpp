#include "programs/varnamp/core/audio_command_line.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"
#include "toolkit/core/hand_over.h"

namespace varnamp {
namespace {

using platform::disc::Drive;
using platform::disc::MediumKind;

class AudioCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    song_ = Write("music/song.mp3");
    other_ = Write("music/other.mp3");
    std::filesystem::create_directories(folder_ / "disc");
    std::ofstream(folder_ / "drives.ini") << "[Drives]\nE=" << (folder_ / "disc").string() << "\n";
  }
  std::string Write(const std::string& name) {
    const auto path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    return path.string();
  }
  StartupChoice Parse(const std::string& text, bool skipProgramWord = false) {
    return ParseAudioCommandLine(text, skipProgramWord, [this] {
      ++tableReads_;
      return table_;
    });
  }

  test_support::TempFolder folder_;
  test_support::ScopedEnv drives_{"MORVANE_DRIVES", (folder_ / "drives.ini").string()};
  std::vector<Drive> table_{{'D', false, "/dev/sr0", MediumKind::Device, false},
                            {'F', false, "/dev/sr1", MediumKind::Device, false}};
  std::string song_, other_;
  int tableReads_ = 0;
};

TEST_F(AudioCommandLine, WordsChooseTheRequest) {
  const std::string missing = (folder_ / "music/missing.mp3").string();
  const std::string musicFolder = (folder_ / "music").string();
  using K = StartupRequest;
  const struct {
    std::string text;
    bool skipProgramWord;
    StartupChoice expected;
  } cases[] = {
      {"", false, {}},
      {"varnamp " + song_, true, {K::AddAndPlay, song_, ""}},
      {song_, false, {K::AddAndPlay, song_, ""}},                     // handed over: every word counts
      {"varnamp", true, {}},
      {missing, false, {}},
      {musicFolder, false, {}},                                       // a folder is no file
      {missing + " " + song_ + " " + other_, false, {K::AddAndPlay, song_, ""}},
      {"-appendlistonly " + song_, false, {K::AppendOnly, song_, ""}},
      {"-AppendListOnly " + song_, false, {K::AppendOnly, song_, ""}},  // the switch ignores case
      {song_ + " -appendlistonly", false, {}},                        // last word: no request at all
      {"-appendlistonly " + missing + " " + song_, false, {K::AddAndPlay, song_, ""}},
      {"-appendlistonly " + musicFolder + " " + song_, false, {K::AddAndPlay, song_, ""}},
      {"E:\\", false, {K::AudioCd, "", "E:\\"}},                     // a drive of the table
      {"e:\\ " + song_, false, {K::AudioCd, "", "e:\\"}},
      {song_ + " E:", false, {K::AudioCd, "", "E:"}},                 // drives are looked for before files
      {"E:", false, {K::AudioCd, "", "E:"}},                         // (it matches no listed root later)
      {"G:\\", false, {}},                                            // no such drive
      {"/dev/sr1", false, {K::AudioCd, "", "F:\\"}},                  // the desktop's device word
      {"cdda://sr0/", false, {K::AudioCd, "", "D:\\"}},
      {"CDDA://sr0", false, {K::AudioCd, "", "D:\\"}},
      {"cdda:///dev/sr1", false, {K::AudioCd, "", "F:\\"}},
      {"cdda://sr7/", false, {}},                                     // not a drive of the table
      {"/dev/sda", false, {}},
      {"file:" + song_, false, {}},                                   // prefixes mean nothing here
      {"\"" + song_ + "\" " + other_, false, {K::AddAndPlay, song_, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Parse(c.text, c.skipProgramWord), c.expected);
  }
}

// Reading the drive table scans every block device; files and drive letters do without it.
TEST_F(AudioCommandLine, DriveTableIsReadOnlyForDeviceWords) {
  const struct {
    std::string text;
    int reads;
  } cases[] = {
      {"varnamp " + song_ + " " + other_, 0},
      {"-appendlistonly " + song_, 0},
      {"E:\\ /dev/sr1", 0},  // the drive root decides first
      {song_ + " /dev/sda /dev/sr1 cdda://sr0/", 1},
      {"cdda://sr7/", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tableReads_ = 0;
    Parse(c.text);
    EXPECT_EQ(tableReads_, c.reads);
  }
}

TEST_F(AudioCommandLine, ASecondStartsRelativeFileIsHandedOverAbsolute) {
  // The running instance works in another folder: the sender resolves against its own.
  const std::string text = MakeHandOverText({"-appendlistonly", "music/song.mp3", "missing.mp3"}, folder_.Path());
  EXPECT_EQ(Parse(text), (StartupChoice{StartupRequest::AppendOnly, song_, ""}));
  EXPECT_EQ(Parse(MakeHandOverText({"music/song.mp3"}, "/")), StartupChoice{});
}

// A quote followed by a blank is part of a Linux file name, at the first start (the program's
// own words) and in a hand-over.
TEST_F(AudioCommandLine, NamesHoldingAQuoteAndABlankSurvive) {
  const std::string quoted = Write("music/a\" b.mp3");
  Write("music/a");  // what the name was cut to
  EXPECT_EQ(Parse(QuoteWords({"varnamp", quoted}), true), (StartupChoice{StartupRequest::AddAndPlay, quoted, ""}));
  EXPECT_EQ(Parse(MakeHandOverText({"-appendlistonly", "music/a\" b.mp3"}, folder_.Path())),
            (StartupChoice{StartupRequest::AppendOnly, quoted, ""}));
}

TEST_F(AudioCommandLine, AHandedOverBlockIsReadWithinItsSize) {
  const std::string block = "\"" + song_ + "\"";  // no NUL inside the block
  const std::string text = HandOverTextOf(block.data(), static_cast<unsigned long>(block.size()));
  EXPECT_EQ(Parse(text), (StartupChoice{StartupRequest::AddAndPlay, song_, ""}));
  // Cut short: the word is read only as far as the block goes, and names no file.
  EXPECT_EQ(Parse(HandOverTextOf(block.data(), static_cast<unsigned long>(block.size() - 3))), StartupChoice{});
}

TEST(CdDriveList, EntriesAreFoundWithoutRegardToCase) {
  const char list[] = "D:\\\0E:\\\0";
  const std::vector<std::string> drives = SplitCdDriveList(list, 2, 8);
  ASSERT_EQ(drives, (std::vector<std::string>{"D:\\", "E:\\"}));
  EXPECT_EQ(FindCdDrive(drives, "e:\\"), 1);
  EXPECT_EQ(FindCdDrive(drives, "D:\\"), 0);
  EXPECT_EQ(FindCdDrive(drives, "D:"), -1);
  EXPECT_EQ(SplitCdDriveList(list, 3, 8).size(), 2u);  // a count beyond the bytes stops at them
  EXPECT_TRUE(SplitCdDriveList(nullptr, 2, 8).empty());
}

}  // namespace
}  // namespace varnamp
