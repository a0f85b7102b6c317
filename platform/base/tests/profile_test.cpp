#include "platform/base/profile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/base/text_encoding.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using platform::ReadProfileSectionKeys;
using platform::ReadProfileString;
using platform::WriteProfileString;

namespace {
void WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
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
  EXPECT_EQ(ReadBytes(ini),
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
  EXPECT_EQ(ReadBytes(ini), "[界面]\n标题=视频文件\n");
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
  const std::string bytes = ReadBytes(ini);
  EXPECT_FALSE(platform::IsValidUtf8(bytes));
  EXPECT_EQ(platform::Gb18030ToUtf8(bytes), "[皮肤]\r\n名称=蓝色\r\n作者=张三\r\n");
}

TEST(Profile, RefusesLineBreaksThatWouldPlantKeys) {
  TempFolder tmp;
  const fs::path ini = tmp.path() / "c.ini";
  EXPECT_FALSE(WriteProfileString(ini, "S", "K", "v\n[Evil]\nX=1"));
  EXPECT_FALSE(WriteProfileString(ini, "S", "K=x", "v"));
  EXPECT_FALSE(fs::exists(ini));
}

TEST(Profile, FailedWriteReportsFalseAndKeepsTheFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempFolder tmp;
  const fs::path ini = tmp.path() / "ro.ini";
  WriteBytes(ini, "[S]\nK=old\n");
  fs::permissions(tmp.path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(WriteProfileString(ini, "S", "K", "new"));
  fs::permissions(tmp.path(), fs::perms::owner_all);
  EXPECT_EQ(ReadProfileString(ini, "S", "K"), "old");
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
    for (int i = 0; i < kKeys; ++i)
      if (!WriteProfileString(ini, "Keys", std::string(1, prefix) + std::to_string(i), "1")) _exit(2);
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
