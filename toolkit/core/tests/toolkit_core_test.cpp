/*
 * Checks the core toolkit helpers against concrete inputs: command-line splitting and quoting,
 * menu captions, the INI wrapper's reads, writes and failure logging, path helpers, skin tokens,
 * time text and volume serials. Tests that touch files work inside a TempFolder. The volume-serial
 * test reads disc images from a folder named by an environment variable.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/tests/log_capture.h"
#include "platform/base/tests/temp_folder.h"
#include "toolkit/core/command_line_words.h"
#include "toolkit/core/hand_over.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/core/menu_item_caption.h"
#include "toolkit/core/path_helpers.h"
#include "toolkit/core/skin_tokens.h"
#include "toolkit/core/time_text.h"
#include "toolkit/core/volume_serial.h"

namespace fs = std::filesystem;

namespace {
// Splits the line and copies each word into a vector, so each expectation compares a whole list.
std::vector<std::string> Words(const std::string& line) {
  CCommandLineWords words(line);
  words.Split();
  std::vector<std::string> out;
  for (int i = 0; i < words.GetCount(); ++i) out.emplace_back(words[i]);
  return out;
}
using W = std::vector<std::string>;
}  // namespace

TEST(CommandLineWords, Splitting) {
  // Runs of blanks between words collapse, and a quoted part keeps its inner blank.
  EXPECT_EQ(Words("a  \"b c\"  d"), (W{"a", "b c", "d"}));
  // The inner quote is followed by a letter, so it stays in the word, and the blank after y is
  // kept inside the word too.
  EXPECT_EQ(Words("\"x\"y z"), (W{"x\"y z"}));
  EXPECT_EQ(Words("\"/a b/x.exe\" disk:E:\\"), (W{"/a b/x.exe", "disk:E:\\"}));
  // Two trailing blanks yield an empty last word, while one trailing blank yields none.
  EXPECT_EQ(Words("a  "), (W{"a", ""}));
  EXPECT_EQ(Words("a "), (W{"a"}));
  EXPECT_EQ(Words(""), W{});
  // Tabs separate words the same way blanks do.
  EXPECT_EQ(Words("\t-appendlistonly\t/m/song.mp3"), (W{"-appendlistonly", "/m/song.mp3"}));
  // An unclosed quote runs to the end of the line.
  EXPECT_EQ(Words("\"unclosed word"), (W{"unclosed word"}));
  // An empty quoted pair still counts as a word.
  EXPECT_EQ(Words("\"\" x"), (W{"", "x"}));
  // Backslashes count only before a quote of a quoted word.
  EXPECT_EQ(Words("\"/a \\\" b\" c"), (W{"/a \" b", "c"}));
  // The two backslashes before the closing quote become one, and that quote still ends the word.
  EXPECT_EQ(Words("\"dir\\\\\" x"), (W{"dir\\", "x"}));
  // Outside quotes, and before a letter inside them, backslashes are kept literally.
  EXPECT_EQ(Words("a\\\"b \"c\\d\""), (W{"a\\\"b", "c\\d"}));
}

// Any file name survives being written by QuoteWords and split again.
TEST(CommandLineWords, QuotedWordsComeBackUnchanged) {
  // The names mix quotes, trailing backslashes, backslash runs before quotes, doubled blanks, a
  // tab and a newline.
  const W names{"/x\" y.mpg", "/m/\"quoted\"", "\" ", "/tmp/dir\\", "a\\\"b", "\\\\\"", "plain", "two  blanks ",
                "\"x\"y z", "C:\\a b\\x.exe", "disk:E:\\", "tab\tand\nline"};
  // The names are quoted together and then each on its own; every split must give back the exact
  // name.
  EXPECT_EQ(Words(QuoteWords(names)), names);
  for (const std::string& name : names) EXPECT_EQ(Words(QuoteWords({name})), W{name}) << name;
}

TEST(MenuItemCaption, MnemonicsAndDotsLeaveTheCaption) {
  // A "(&A)" suffix and trailing dots are removed, and "&&" becomes one literal ampersand.
  EXPECT_EQ(MenuItemCaption("关于MorvaneLumora III - 音频播放器(&A)..."), "关于MorvaneLumora III - 音频播放器");
  EXPECT_EQ(MenuItemCaption("&Open..."), "Open");
  EXPECT_EQ(MenuItemCaption("Save && Quit"), "Save & Quit");
  EXPECT_EQ(MenuItemCaption("关于(&A)"), "关于");
  EXPECT_EQ(MenuItemCaption("Plain"), "Plain");
}

TEST(IniFile, ValuesAndDefaults) {
  TempFolder tmp;
  CIniFile ini((tmp.path() / "video.ini").string());
  // A missing key gives the default.
  EXPECT_EQ(ini.GetInt("MAIN_SETUP", "SeekGotoSec", 10), 10);
  ASSERT_TRUE(ini.WriteString("MAIN_SETUP", "Empty", ""));
  // An empty value is not a number, so GetInt returns the default 7.
  EXPECT_EQ(ini.GetInt("MAIN_SETUP", "Empty", 7), 7);
  char buffer[8] = "xxxxxxx";
  // The buffer form returns the copied length. An empty stored value gives 0 and an empty buffer,
  // not the default.
  EXPECT_EQ(ini.GetString("MAIN_SETUP", "Empty", buffer, sizeof buffer, "default"), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(ini.GetString("MAIN_SETUP", "Missing", buffer, sizeof buffer, nullptr), 0);
  // With an 8-byte buffer, 7 characters of the default fit before the terminator, so 7 is returned
  // and the buffer holds "0123456".
  EXPECT_EQ(ini.GetString("MAIN_SETUP", "Missing", buffer, sizeof buffer, "0123456789"), 7);
  EXPECT_STREQ(buffer, "0123456");

  ASSERT_TRUE(ini.WriteInt("N", "Zero", 0));
  ASSERT_TRUE(ini.WriteInt("N", "Neg", -5));
  ASSERT_TRUE(ini.WriteHex("N", "H255", 255));
  // WriteHex stores eight upper-case digits. A DWORD of -1 is written as FFFFFFFF and reads back
  // as -1 when cast to int.
  ASSERT_TRUE(ini.WriteHex("N", "HNeg", static_cast<DWORD>(-1)));
  EXPECT_EQ(ini.GetString("N", "Neg"), "-5");
  EXPECT_EQ(ini.GetString("N", "H255"), "000000FF");
  EXPECT_EQ(ini.GetString("N", "HNeg"), "FFFFFFFF");
  EXPECT_EQ(ini.GetInt("N", "Zero", 9), 0);
  EXPECT_EQ(static_cast<int>(ini.GetHex("N", "HNeg", 0)), -1);

  // Writing a null value removes the key, so the default comes back.
  ASSERT_TRUE(ini.WriteString("N", "Zero", nullptr));
  EXPECT_EQ(ini.GetString("N", "Zero", "gone"), "gone");
}

// One stored text with what GetInt and GetHex are expected to read from it.
struct NumberCase {
  const char* text;
  int asInt;
  DWORD asHex;
};

TEST(IniFile, NumberTexts) {
  TempFolder tmp;
  CIniFile ini((tmp.path() / "n.ini").string());
  // GetInt reads a leading decimal number after blanks and clamps it to 32 bits. The GetHex column
  // expects every non-hex character to count as a 0 digit and only the last eight digits to
  // remain: "12px" reads 0x1200, "1 2" reads 0x102, and "123456789ABC" reads 0x56789ABC.
  const NumberCase cases[] = {
      {"abc", 0, 0xABC},           {"12px", 12, 0x1200},           {"  -42", -42, 0x42},
      {"00FF00", 0, 0xFF00},
      {"0x1F", 0, 0x1F},           {"GHI", 0, 0},                {"1 2", 1, 0x102},
      {"99999999999", 2147483647, 0x99999999}, {"-99999999999", -2147483647 - 1, 0x99999999},
      {"123456789ABC", 123456789, 0x56789ABC},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ini.WriteString("S", "K", c.text));
    // The defaults -1 and 1 differ from every expected value, so no case may fall back to them;
    // "GHI" reads 0.
    EXPECT_EQ(ini.GetInt("S", "K", -1), c.asInt) << c.text;
    EXPECT_EQ(ini.GetHex("S", "K", 1), c.asHex) << c.text;
  }
}

TEST(IniFile, SectionKeysInFileOrder) {
  TempFolder tmp;
  const fs::path p = tmp.path() / "k.ini";
  std::ofstream(p) << "[S]\nA=1\nB=2\nC=3\n";
  CIniFile ini(p.string());
  // The vector starts non-empty to show that it is replaced, not appended to.
  std::vector<std::string> keys{"old"};
  EXPECT_TRUE(ini.GetSectionKeys("S", keys));
  EXPECT_EQ(keys, (W{"A", "B", "C"}));
  // A missing section gives false and leaves the vector empty.
  EXPECT_FALSE(ini.GetSectionKeys("None", keys));
  EXPECT_TRUE(keys.empty());
}

// A write that fails logs the file, the entry and, for the file's own failure, the system's reason.
TEST(IniFile, AFailedWriteSaysWhy) {
  TempFolder tmp;
  struct Case {
    const char* name;
    std::string file;
    const char* value;
    std::vector<std::string> expected;
  };
  const std::string good = (tmp.path() / "good.ini").string();
  const std::string unreachable = (tmp.path() / "gone" / "x.ini").string();
  const std::vector<Case> cases = {
      {"line break", good, "a\nb", {"morvane[profile] error: " + good + ": [Main] Key: not written"}},
      {"missing folder", unreachable, "1",
       {"morvane[profile] error: " + unreachable + ": cannot open and lock: No such file or directory",
        "morvane[profile] error: " + unreachable + ": [Main] Key: not written"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CIniFile ini(c.file);
    {
      // The same failing write under a capture named "" must log nothing there; only the "profile"
      // capture below shows the lines.
      LogCapture off("");
      EXPECT_FALSE(ini.WriteString("Main", "Key", c.value));
      EXPECT_EQ(off.Text(), "");
    }
    LogCapture capture("profile");
    EXPECT_FALSE(ini.WriteString("Main", "Key", c.value));
    // Each expected line only has to appear somewhere in the capture, so extra lines do not fail a
    // case.
    for (const std::string& line : c.expected) EXPECT_NE(capture.Text().find(line), std::string::npos) << capture.Text();
  }
}

TEST(PathHelpers, Parts) {
  TempFolder tmp;
  const std::string root = tmp.path().string();
  fs::create_directories(tmp.path() / "skins" / "blue");
  // GetPathFolder keeps the trailing separator; with true it gives only the last folder's name.
  EXPECT_EQ(GetPathFolder(root + "/skins/blue/skin.ini"), root + "/skins/blue/");
  EXPECT_EQ(GetPathFolder(root + "/skins/blue/skin.ini", true), "blue");
  // An existing folder is itself returned with a separator added, while a missing path is split at
  // its last separator.
  EXPECT_EQ(GetPathFolder(root + "/skins/blue"), root + "/skins/blue/");
  EXPECT_EQ(GetPathFolder(root + "/missing/file.txt"), root + "/missing/");
  EXPECT_EQ(GetPathFileName("/a/b.txt"), "b.txt");
  EXPECT_EQ(GetPathFileName("/a/readme"), "readme");
  EXPECT_EQ(GetPathExtension("/a/b.tar.gz"), "gz");
  // A dot in a folder name is not taken as an extension.
  EXPECT_EQ(GetPathExtension("/a.d/readme"), "");
  std::string text = "name   ";
  // TrimTrailingSpaces returns the new length.
  EXPECT_EQ(TrimTrailingSpaces(text), 4u);
  EXPECT_EQ(text, "name");
}

TEST(PathHelpers, FileExistsAndUniqueNames) {
  TempFolder tmp;
  const std::string root = tmp.path().string();
  // The second argument asks for a folder (true) or a file (false).
  EXPECT_TRUE(FileExists(root, true));
  EXPECT_FALSE(FileExists(root, false));
  EXPECT_FALSE(FileExists(root + "/missing", true));
  std::ofstream(root + "/f") << "x";
  EXPECT_TRUE(FileExists(root + "/f", false));

  fs::create_directory(root + "/cap");
  // A three-digit counter starting at 000 is put before the extension, and the first free name is
  // taken.
  EXPECT_EQ(MakeUniqueFileName(root + "/cap/shot.bmp"), root + "/cap/shot000.bmp");
  std::ofstream(root + "/cap/shot000.bmp") << "x";
  EXPECT_EQ(MakeUniqueFileName(root + "/cap/shot.bmp"), root + "/cap/shot001.bmp");
  // With 000 through 998 present, the call gives an empty string.
  for (int i = 1; i <= 998; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/cap/shot%3.3d.bmp", i);
    std::ofstream(root + name) << "x";
  }
  EXPECT_EQ(MakeUniqueFileName(root + "/cap/shot.bmp"), "");
}

TEST(PathHelpers, CreateDirectoryTree) {
  TempFolder tmp;
  // Intermediate folders are made, and a trailing separator is accepted.
  CreateDirectoryTree((tmp.path() / "a/b/c/").string());
  EXPECT_TRUE(fs::is_directory(tmp.path() / "a/b/c"));
  // The process id keeps the relative folder name apart between concurrent runs.
  CreateDirectoryTree("relative-without-separator-" + std::to_string(getpid()));
  EXPECT_TRUE(fs::is_directory("relative-without-separator-" + std::to_string(getpid())));
  fs::remove("relative-without-separator-" + std::to_string(getpid()));
  CreateDirectoryTree("");
}

TEST(SkinTokens, TokensAndRectangles) {
  std::string source = "10, 20,30";
  // The token itself is not trimmed, but the rest " 20,30" becomes "20,30".
  EXPECT_EQ(NextToken(source, ','), "10");
  EXPECT_EQ(source, "20,30");
  source = "last";
  EXPECT_EQ(NextToken(source, ','), "last");
  EXPECT_EQ(source, "");
  EXPECT_EQ(NextToken(source, ','), "");
  source = " a ,  ";
  // The rest "  " is longer than one character, so it is trimmed to empty.
  EXPECT_EQ(NextToken(source, ','), " a ");
  EXPECT_EQ(source, "");
  EXPECT_EQ(ParseRectTokens("5,6,100,20"), (RECT{5, 6, 105, 26}));
  // "x " reads 0. The missing height comes from an empty source and also reads 0, so bottom equals
  // top.
  EXPECT_EQ(ParseRectTokens("5, x ,100"), (RECT{5, 0, 105, 0}));
}

TEST(TimeText, FormatSeconds) {
  // 3723000 ms is 3723 s, which is 1 h 2 min 3 s.
  EXPECT_EQ(FormatSeconds(3723000), "01:02:03");
  EXPECT_EQ(FormatSeconds(0), "00:00:00");
  // 256 hours wrap to 00, and 999 ms truncates to 0 s.
  EXPECT_EQ(FormatSeconds(256u * 3600000u), "00:00:00");
  EXPECT_EQ(FormatSeconds(999), "00:00:00");
  // 0xFFFFFFFF ms is 1193 hours, which wrap to 169, and 4294967 s leave 2 min 47 s.
  EXPECT_EQ(FormatSeconds(0xFFFFFFFFu), "169:02:47");
}

TEST(VolumeSerial, StablePerDiscAndZeroWithoutMedium) {
  const char* fixtures = std::getenv("MORVANE_FIXTURES");
  ASSERT_NE(fixtures, nullptr);
  const std::string data = std::string(fixtures) + "/disc/data.iso";
  const std::string dvd = std::string(fixtures) + "/disc/dvd.iso";
  const DWORD first = GetVolumeSerial(data);
  EXPECT_NE(first, 0u);
  // The same image always gives the same serial, and another image gives a different one; empty
  // and unreadable paths give 0.
  EXPECT_EQ(GetVolumeSerial(data), first);
  EXPECT_NE(GetVolumeSerial(dvd), first);
  EXPECT_EQ(GetVolumeSerial(""), 0u);
  EXPECT_EQ(GetVolumeSerial("/nonexistent/image.iso"), 0u);
}
