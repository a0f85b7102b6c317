#include "platform/base/profile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/base/file_rewrite.h"
#include "platform/base/text_encoding.h"
#include "temp_folder.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using platform::ReadProfileSectionKeys;
using platform::ReadProfileString;
using platform::WriteProfileString;

namespace {
void WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}
}  // namespace

struct ReadCase {
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

TEST(Profile, ReadRules) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "a.ini";
  WriteBytes(ini,
             "; comment = not a key\n"
             "[Main]\n"
             "  Name  =  Value with spaces  \n"
             "Empty=\n"
             "Dup=first\n"
             "dup=second\n"
             "Quoted=\"  keep inner  \"\n"
             "Single='x'\n"
             "OneQuote=\"\n"
             "Mixed=\"a'\n"
             "Semi=a;b\n"
             "  ;indented=comment\n"
             "[ Other ]\n"
             "Name=other\n"
             "[main]\n"
             "Late=ignored because the first section wins\n");
  const ReadCase cases[] = {
      {"Main", "Name", "Value with spaces"},
      {"MAIN", "name", "Value with spaces"},
      {" main ", " NAME ", "Value with spaces"},
      {"Main", "Empty", ""},
      {"Main", "Dup", "first"},
      {"Main", "Quoted", "  keep inner  "},
      {"Main", "Single", "x"},
      {"Main", "OneQuote", "\""},
      {"Main", "Mixed", "\"a'"},
      {"Main", "Semi", "a;b"},
      {"Main", ";indented", std::nullopt},
      {"Main", "Missing", std::nullopt},
      {"Other", "Name", "other"},
      {"Main", "Late", std::nullopt},
      {"Nowhere", "Name", std::nullopt},
      {"", "comment", std::nullopt},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(ReadProfileString(ini, c.section, c.key), c.expected) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ReadProfileSectionKeys(ini, "main"),
            (std::vector<std::string>{"Name", "Empty", "Dup", "Quoted", "Single", "OneQuote", "Mixed", "Semi"}));
  EXPECT_TRUE(ReadProfileSectionKeys(ini, "none").empty());
  EXPECT_EQ(ReadProfileString(tmp.path() / "missing.ini", "Main", "Name"), std::nullopt);
}

TEST(Profile, WritesKeepTheRestOfTheFile) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "b.ini";
  const std::string original =
      "; settings\r\n"
      "[First]\r\n"
      "KeyOne = 1\r\n"
      "\r\n"
      "[Second]\r\n"
      "X=y";
  WriteBytes(ini, original);
  ASSERT_TRUE(WriteProfileString(ini, "first", "keyone", "2"));
  ASSERT_TRUE(WriteProfileString(ini, "First", "Added", "new"));
  ASSERT_TRUE(WriteProfileString(ini, "Second", "Z", "last"));
  ASSERT_TRUE(WriteProfileString(ini, "Third", "K", "v"));
  EXPECT_EQ(ReadFileBytes(ini),
            "; settings\r\n"
            "[First]\r\n"
            "KeyOne=2\r\n"
            "Added=new\r\n"
            "\r\n"
            "[Second]\r\n"
            "X=y\r\n"
            "Z=last\r\n"
            "[Third]\r\n"
            "K=v\r\n");
  ASSERT_TRUE(WriteProfileString(ini, "First", "Added", std::nullopt));
  EXPECT_EQ(ReadProfileString(ini, "First", "Added"), std::nullopt);
  EXPECT_EQ(ReadProfileString(ini, "First", "KeyOne"), "2");
}

TEST(Profile, NewFileIsUtf8AndDeletingFromMissingFileCreatesNothing) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "new.ini";
  EXPECT_TRUE(WriteProfileString(ini, "S", "K", std::nullopt));
  EXPECT_FALSE(fs::exists(ini));
  ASSERT_TRUE(WriteProfileString(ini, "界面", "标题", "视频文件"));
  EXPECT_EQ(ReadFileBytes(ini), "[界面]\n标题=视频文件\n");
  EXPECT_EQ(ReadProfileString(ini, "界面", "标题"), "视频文件");
}

TEST(Profile, Gb18030FileIsReadAsUtf8AndStaysGb18030) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "gbk.ini";
  const std::string utf8 = "[皮肤]\r\n名称=蓝色\r\n";
  const auto gb = platform::Utf8ToGb18030(utf8);
  ASSERT_TRUE(gb);
  ASSERT_FALSE(platform::IsValidUtf8(*gb));
  WriteBytes(ini, *gb);
  EXPECT_EQ(ReadProfileString(ini, "皮肤", "名称"), "蓝色");
  ASSERT_TRUE(WriteProfileString(ini, "皮肤", "作者", "张三"));
  const std::string bytes = ReadFileBytes(ini);
  EXPECT_FALSE(platform::IsValidUtf8(bytes));
  EXPECT_EQ(platform::Gb18030ToUtf8(bytes), "[皮肤]\r\n名称=蓝色\r\n作者=张三\r\n");
}

TEST(Profile, RefusesLineBreaksThatWouldPlantKeys) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "c.ini";
  EXPECT_FALSE(WriteProfileString(ini, "S", "K", "v\n[Evil]\nX=1"));
  EXPECT_FALSE(WriteProfileString(ini, "S", "K=x", "v"));
  // Keys that would be written as a comment or a section header.
  for (const char* key : {";K", "  ;K", "[K", "[Other]", " [K"}) EXPECT_FALSE(WriteProfileString(ini, "S", key, "v")) << key;
  EXPECT_FALSE(fs::exists(ini));
  WriteBytes(ini, "[S]\nK=1\n[Other]\nA=2\n");
  EXPECT_FALSE(WriteProfileString(ini, "S", "[Other]", "x"));
  EXPECT_FALSE(WriteProfileString(ini, "Other", ";A", "x"));
  EXPECT_EQ(ReadFileBytes(ini), "[S]\nK=1\n[Other]\nA=2\n");
}

struct ForeignBytesCase {
  const char* name;
  std::string original;
  const char* section;
  const char* key;
  const char* value;
  std::string expected;
};

TEST(Profile, WritingOneKeyKeepsOtherLinesOfFilesInNeitherEncoding) {
  const std::string gbName = *platform::Utf8ToGb18030("名称=蓝色");
  const ForeignBytesCase cases[] = {
      {"latin-1 value", "[S]\nName=Caf\xE9\nK=1\n", "S", "K", "2", "[S]\nName=Caf\xE9\nK=2\n"},
      {"stray byte in a comment", "; \xFF\xFE note\r\n[S]\r\nK=1\r\n", "S", "K", "x", "; \xFF\xFE note\r\n[S]\r\nK=x\r\n"},
      {"new key after damaged line", "[S]\nA=\x80\x81\x82\n", "S", "B", "b", "[S]\nA=\x80\x81\x82\nB=b\n"},
      {"gb line and latin-1 line", "[S]\n" + gbName + "\nX=\xE9t\xE9\nK=1\n", "S", "K", "二",
       "[S]\n" + gbName + "\nX=\xE9t\xE9\nK=" + *platform::Utf8ToGb18030("二") + "\n"},
      {"key spelled with foreign bytes", "[S]\nK\xFFy=1\nZ=\xFF\n", "S", "K\xEF\xBF\xBDy", "2",
       "[S]\nK\xFFy=2\nZ=\xFF\n"},
      {"deleting a key", "[S]\nA=\xFF\nK=1\nB=\xFE\n", "S", "K", nullptr, "[S]\nA=\xFF\nB=\xFE\n"},
  };
  for (const ForeignBytesCase& c : cases) {
    TempFolder tmp;
    const fs::path ini = tmp.path() / "foreign.ini";
    WriteBytes(ini, c.original);
    const std::optional<std::string_view> value = c.value ? std::optional<std::string_view>(c.value) : std::nullopt;
    EXPECT_TRUE(WriteProfileString(ini, c.section, c.key, value)) << c.name;
    EXPECT_EQ(ReadFileBytes(ini), c.expected) << c.name;
  }
}

TEST(Profile, WritesThroughSymbolicLinksToTheirTarget) {
  TempFolder tmp;
  fs::create_directory(tmp.path() / "real");
  const fs::path target = tmp.path() / "real" / "video.ini";
  WriteBytes(target, "[S]\nK=old\nOther=1\n");
  const fs::path link = tmp.path() / "link.ini";
  const fs::path chained = tmp.path() / "chained.ini";
  fs::create_symlink("real/video.ini", link);  // relative to the link's folder
  fs::create_symlink(link, chained);
  ASSERT_TRUE(WriteProfileString(link, "S", "K", "new"));
  ASSERT_TRUE(WriteProfileString(chained, "S", "Added", "2"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(chained));
  EXPECT_EQ(ReadFileBytes(target), "[S]\nK=new\nOther=1\nAdded=2\n");
  for (const auto& e : fs::directory_iterator(tmp.path() / "real")) EXPECT_EQ(e.path(), target) << "left a temporary file";

  const fs::path dangling = tmp.path() / "dangling.ini";
  fs::create_symlink("real/created.ini", dangling);
  ASSERT_TRUE(WriteProfileString(dangling, "S", "K", "v"));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadFileBytes(tmp.path() / "real" / "created.ini"), "[S]\nK=v\n");
}

TEST(Profile, FailedWriteReportsFalseAndKeepsTheFile) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "full.ini";
  WriteBytes(ini, "[S]\nK=old\n");
  // The new file cannot be written out whole, as on a full disk.
  const int wrote = test_support::RunWithFileSizeLimit(
      16, [&] { return WriteProfileString(ini, "S", "K", std::string(64, 'n')) ? 1 : 0; });
  EXPECT_EQ(wrote, 0) << "a failed write reported as done";
  EXPECT_EQ(ReadFileBytes(ini), "[S]\nK=old\n");
  for (const auto& e : fs::directory_iterator(tmp.path())) EXPECT_EQ(e.path(), ini) << "left a temporary file";
}

TEST(Profile, UnwritablePathReportsFalseAndLeavesNothing) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "dir.ini";
  fs::create_directory(ini);
  EXPECT_FALSE(WriteProfileString(ini, "S", "K", "new"));
  EXPECT_TRUE(fs::is_directory(ini));
  for (const auto& e : fs::directory_iterator(tmp.path())) EXPECT_EQ(e.path(), ini) << "left a temporary file";
}

TEST(Profile, TwoProcessesWritingOneFileLoseNoWrite) {
  TempFolder tmp(TempFolder::MemoryRoot());
  const fs::path ini = tmp.path() / "shared.ini";
  constexpr int kWrites = 1000;
  auto writer = [&](const char* key) {
    for (int i = 1; i <= kWrites; ++i)
      if (!WriteProfileString(ini, "Counters", key, std::to_string(i))) _exit(2);
    _exit(0);
  };
  pid_t a = fork();
  if (a == 0) writer("A");
  pid_t b = fork();
  if (b == 0) writer("B");
  int statusA = 0, statusB = 0;
  waitpid(a, &statusA, 0);
  waitpid(b, &statusB, 0);
  ASSERT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0);
  ASSERT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0);
  EXPECT_EQ(ReadProfileString(ini, "Counters", "A"), std::to_string(kWrites));
  EXPECT_EQ(ReadProfileString(ini, "Counters", "B"), std::to_string(kWrites));
}

TEST(Profile, TwoProcessesAddingDistinctKeysKeepAll) {
  TempFolder tmp(TempFolder::MemoryRoot());
  const fs::path ini = tmp.path() / "keys.ini";
  constexpr int kKeys = 300;
  auto writer = [&](char prefix) {
    for (int i = 0; i < kKeys; ++i) {
      std::string key(1, prefix);
      key += std::to_string(i);
      if (!WriteProfileString(ini, "Keys", key, "1")) _exit(2);
    }
    _exit(0);
  };
  pid_t a = fork();
  if (a == 0) writer('a');
  pid_t b = fork();
  if (b == 0) writer('b');
  int sa = 0, sb = 0;
  waitpid(a, &sa, 0);
  waitpid(b, &sb, 0);
  ASSERT_EQ(WEXITSTATUS(sa), 0);
  ASSERT_EQ(WEXITSTATUS(sb), 0);
  EXPECT_EQ(ReadProfileSectionKeys(ini, "Keys").size(), 2u * kKeys);
}

TEST(Profile, EditProfileWritesManyChangesOnceAndCreatesOnlyWhenChanged) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "edit.ini";
  int calls = 0;
  EXPECT_TRUE(platform::EditProfile(ini, [&](platform::ProfileDocument& doc) {
    ++calls;
    bool changed = false;
    EXPECT_TRUE(platform::SetProfileEntry(doc, "S", "gone", std::nullopt, changed));
    return changed;
  }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(fs::exists(ini));  // removing from a missing file creates nothing

  WriteBytes(ini, "; kept\r\n[S]\r\nA=1\r\n");
  ASSERT_TRUE(platform::EditProfile(ini, [&](platform::ProfileDocument& doc) {
    bool changed = false;
    EXPECT_TRUE(platform::SetProfileEntry(doc, "S", "A", "2", changed));
    EXPECT_TRUE(platform::SetProfileEntry(doc, "T", "B", "3", changed));
    EXPECT_FALSE(platform::SetProfileEntry(doc, "S", "Bad", "x\n[Evil]", changed));  // refused, others kept
    EXPECT_FALSE(platform::SetProfileEntry(doc, "S", ";Comment", "x", changed));
    return changed;
  }));
  EXPECT_EQ(ReadFileBytes(ini), "; kept\r\n[S]\r\nA=2\r\n[T]\r\nB=3\r\n");
}

TEST(Profile, SetProfileEntryRefusesWhatTheFileCannotHoldAndKeepsTheDocument) {
  const auto gb = platform::Utf8ToGb18030("[皮肤]\r\n名称=蓝色\r\n");
  ASSERT_TRUE(gb);
  platform::ProfileDocument doc = platform::ProfileDocument::Parse(*gb);
  bool changed = false;
  EXPECT_FALSE(platform::SetProfileEntry(doc, "皮肤", "名称", "\xff\xfe", changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(doc.Get("皮肤", "名称"), "蓝色");
  EXPECT_EQ(doc.Serialize(), gb);
  EXPECT_TRUE(platform::SetProfileEntry(doc, "皮肤", "作者", "张三", changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(platform::Gb18030ToUtf8(doc.Serialize().value_or("")), "[皮肤]\r\n名称=蓝色\r\n作者=张三\r\n");
}

namespace {
std::string Utf16(std::string_view utf8, bool bigEndian) {
  return std::string(bigEndian ? "\xFE\xFF" : "\xFF\xFE") + platform::Utf8ToUtf16(utf8, bigEndian).value();
}
}  // namespace

// Files saved as UTF-16 (with their byte-order mark) read as text and stay UTF-16 when written,
// every line of them, the new ones too.
TEST(Profile, Utf16FileIsReadAndStaysUtf16) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    TempFolder tmp;
    const fs::path ini = tmp.path() / "video.ini";
    WriteBytes(ini, Utf16("[MAIN_SETUP]\r\nSeekGotoSec=30\r\nDefaultSkin=蓝色 \xF0\x9F\x8E\xB5\r\n", bigEndian));
    EXPECT_EQ(ReadProfileString(ini, "MAIN_SETUP", "SeekGotoSec"), "30");
    EXPECT_EQ(ReadProfileString(ini, "main_setup", "DefaultSkin"), "蓝色 \xF0\x9F\x8E\xB5");
    ASSERT_TRUE(WriteProfileString(ini, "MAIN_SETUP", "SeekGotoSec", "45"));
    ASSERT_TRUE(WriteProfileString(ini, "ASSISTANT_SETUP", "SafeEndApp", "FALSE"));
    EXPECT_EQ(ReadFileBytes(ini), Utf16("[MAIN_SETUP]\r\nSeekGotoSec=45\r\nDefaultSkin=蓝色 \xF0\x9F\x8E\xB5\r\n"
                                    "[ASSISTANT_SETUP]\r\nSafeEndApp=FALSE\r\n",
                                    bigEndian));
  }
}

// Damaged UTF-16 (an unpaired surrogate, an odd last byte) reads as U+FFFD; its lines are
// written back byte for byte when another key changes.
TEST(Profile, DamagedUtf16KeepsItsBytes) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "odd.ini";
  const std::string unpaired("\x00\xD8", 2);
  const auto units = [](std::string_view text) { return platform::Utf8ToUtf16(text, false).value(); };
  WriteBytes(ini, "\xFF\xFE" + units("[S]\nA=") + unpaired + units("\nB=1\n") + "x");
  EXPECT_EQ(ReadProfileString(ini, "S", "A"), "\xEF\xBF\xBD");
  ASSERT_TRUE(WriteProfileString(ini, "S", "B", "2"));
  EXPECT_EQ(ReadFileBytes(ini), "\xFF\xFE" + units("[S]\nA=") + unpaired + units("\nB=2\n") + "x");
}

// A first write that cannot be completed (a full disk) leaves no file behind: an empty file
// would count as existing and read as nothing.
TEST(Profile, FailedFirstWriteLeavesNoFile) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "audio.ini";
  const int wrote = test_support::RunWithFileSizeLimit(0, [&] { return WriteProfileString(ini, "S", "K", "v") ? 1 : 0; });
  EXPECT_EQ(wrote, 0);
  EXPECT_FALSE(fs::exists(ini));
  EXPECT_TRUE(fs::is_empty(tmp.path())) << "left a file behind";
}

// Temporary files of a write that a kill cut short are removed at the next write of that file;
// files of other forms, of other settings files, links and folders are left alone.
TEST(Profile, LeftoverTemporariesOfTheFileAreRemovedAtTheNextWrite) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "video.ini";
  WriteBytes(ini, "[S]\nK=1\n");
  const std::vector<std::string> leftovers = {".video.ini.morvane-Ab3xYz", ".video.ini.morvane-000000"};
  const std::vector<std::string> kept = {"video.ini.backup", ".video.ini.morvane-Ab3xY", ".video.ini.morvane-Ab3xYz7",
                                         ".audio.ini.morvane-Ab3xYz", ".video.ini.morvane-Ab.xYz", "other.txt"};
  for (const auto& name : leftovers) WriteBytes(tmp.path() / name, "[S]\nK=0\n");
  for (const auto& name : kept) WriteBytes(tmp.path() / name, "x");
  fs::create_directory(tmp.path() / ".video.ini.morvane-Folder");
  fs::create_symlink("other.txt", tmp.path() / ".video.ini.morvane-Linked");
  // What the engine names its own temporary files.
  EXPECT_EQ(fs::path(platform::TemporaryNamePattern(ini)).filename(), ".video.ini.morvane-XXXXXX");

  ASSERT_TRUE(WriteProfileString(ini, "S", "K", "2"));
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(tmp.path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(tmp.path() / name)) << name;
  EXPECT_TRUE(fs::is_directory(tmp.path() / ".video.ini.morvane-Folder"));
  EXPECT_TRUE(fs::is_symlink(tmp.path() / ".video.ini.morvane-Linked"));
  EXPECT_EQ(ReadFileBytes(tmp.path() / "other.txt"), "x");
  EXPECT_EQ(ReadFileBytes(ini), "[S]\nK=2\n");
}
