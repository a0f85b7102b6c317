#include "programs/varnplayer/core/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "temp_folder.h"
#include "toolkit/core/command_line_words.h"

namespace {
using varnplayer_test::TempFolder;

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    clip_ = folder_.Write("media/clip.mpg", "x").string();
    blankName_ = folder_.Write("media/with blank.mpg", "x").string();
    std::filesystem::create_directories(folder_ / "disc");
    folder_.Write("drives.ini", "[Drives]\nE=" + (folder_ / "disc").string() + "\n");
  }
  TempFolder folder_;
  std::string clip_;
  std::string blankName_;
};

TEST_F(CommandLine, FirstUsableWordIsTheStartupSource) {
  const std::string missing = (folder_ / "media/missing.mpg").string();
  const std::string mediaFolder = (folder_ / "media").string();
  const struct {
    std::string text;
    bool skipProgramWord;
    std::optional<std::string> expected;
  } cases[] = {
      {"varnplayer E:\\", true, "disk:E:\\"},        // a virtual optical drive
      {"E:\\", false, "disk:E:\\"},                  // handed over: the first word counts
      {"varnplayer F:\\", true, std::nullopt},       // no such drive
      {"disk:X:\\", false, "disk:X:\\"},             // not tested against the drives
      {"Disk:X:\\", false, std::nullopt},            // the prefix is case-sensitive
      {missing + " " + clip_, false, clip_},
      {clip_ + " E:\\", false, clip_},               // later words are ignored
      {mediaFolder, false, std::nullopt},            // a folder is no source
      {"\"" + blankName_ + "\"", false, blankName_},  // one quoted word
      {blankName_, false, std::nullopt},             // unquoted it is two words naming nothing
      {clip_, true, std::nullopt},                   // the program's own word is skipped
      {"file:" + clip_, false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseStartupSource(c.text, c.skipProgramWord), c.expected) << c.text;
}

TEST_F(CommandLine, HandOverMakesFileWordsAbsoluteAndQuotesEveryWord) {
  const std::vector<std::string> arguments = {"clip.mpg", "with blank.mpg", "disk:E:\\", "missing.mpg", clip_, ""};
  const std::string text = MakeHandOverText(arguments, folder_ / "media");
  // A backslash before the closing quote is doubled, so that the quote still closes the word.
  EXPECT_EQ(text, "\"" + clip_ + "\" \"" + blankName_ + "\" \"disk:E:\\\\\" \"missing.mpg\" \"" + clip_ + "\"");

  CCommandLineWords words(text);
  words.Split();
  ASSERT_EQ(words.GetCount(), 5);
  EXPECT_EQ(std::string(words[1]), blankName_);
  EXPECT_EQ(std::string(words[2]), "disk:E:\\");

  // The running instance works in another folder and still finds the file.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  EXPECT_EQ(ChooseStartupSource(MakeHandOverText({"missing.mpg", "with blank.mpg"}, folder_ / "media"), false),
            blankName_);
  std::filesystem::current_path(previous);
}

// A quote followed by a blank is part of a Linux file name: the first start and the hand-over
// both give back the whole name, not the part before the quote.
TEST_F(CommandLine, NamesHoldingAQuoteAndABlankSurvive) {
  const std::string quoted = folder_.Write("media/x\" y.mpg", "x").string();
  folder_.Write("media/x", "x");  // what the name was cut to
  EXPECT_EQ(ChooseStartupSource(OwnCommandLine({quoted}, folder_.path()), true), quoted);
  EXPECT_EQ(ChooseStartupSource(OwnCommandLine({"x\" y.mpg"}, folder_ / "media"), true), quoted);
  EXPECT_EQ(ChooseStartupSource(MakeHandOverText({"missing.mpg", "x\" y.mpg"}, folder_ / "media"), false), quoted);
}

// A file named relative to the folder the program starts in is kept as an absolute path: the
// resume record must find it again from any other folder.
TEST_F(CommandLine, OwnCommandLineNamesFilesAbsolutely) {
  const std::string text = OwnCommandLine({"missing.mpg", "clip.mpg"}, folder_ / "media");
  EXPECT_EQ(ChooseStartupSource(text, true), clip_);
  EXPECT_EQ(ChooseStartupSource(OwnCommandLine({"E:\\"}, folder_.path()), true), "disk:E:\\");
  EXPECT_EQ(ChooseStartupSource(OwnCommandLine({}, folder_.path()), true), std::nullopt);
}

TEST(HandOverBlock, TextStopsAtTheBlockEnd) {
  EXPECT_EQ(HandOverTextOf("\"a b\"\0junk", 10), "\"a b\"");
  const char unterminated[3] = {'a', 'b', 'c'};
  EXPECT_EQ(HandOverTextOf(unterminated, 2), "ab");  // never reads past the block
  EXPECT_EQ(HandOverTextOf(nullptr, 5), "");
}

}  // namespace
