#include "platform/base/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "temp_folder.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;
using platform::FileReplacement;
using test_support::ReadFileBytes;

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Two writes of one file at once (a converter and a second converter, two programs saving one
// list): the second one's sweep for leftovers must not take the first one's temporary file.
TEST(FileReplacement, ARunningReplacementKeepsItsTemporaryWhenAnotherBegins) {
  TempFolder tmp;
  const fs::path file = tmp.path() / "list.m3u";
  std::optional<FileReplacement> first = FileReplacement::Begin(file);
  ASSERT_TRUE(first);
  ASSERT_TRUE(WriteAll(first->Descriptor(), "first"));
  std::optional<FileReplacement> second = FileReplacement::Begin(file);
  ASSERT_TRUE(second);
  EXPECT_NE(first->TemporaryPath(), second->TemporaryPath());
  EXPECT_TRUE(fs::exists(first->TemporaryPath()));
  ASSERT_TRUE(first->Commit());
  EXPECT_EQ(ReadFileBytes(file), "first");
  ASSERT_TRUE(WriteAll(second->Descriptor(), "second"));
  ASSERT_TRUE(second->Commit());
  EXPECT_EQ(ReadFileBytes(file), "second");
}

// A write killed between making its temporary file and renaming it leaves the file; the next
// replacement of that file removes it (the kill let its lock go).
TEST(FileReplacement, TheTemporaryOfAKilledWriteIsRemovedByTheNextOne) {
  TempFolder tmp;
  const fs::path file = tmp.path() / "list.vpl";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::optional<FileReplacement> killed = FileReplacement::Begin(file);
    const char made = killed ? 1 : 0;
    if (::write(ready[1], &made, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char made = 0;
  ASSERT_EQ(::read(ready[0], &made, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(made, 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  int left = 0;
  for (const auto& entry : fs::directory_iterator(tmp.path())) left += entry.path() != file ? 1 : 0;
  ASSERT_EQ(left, 1) << "the killed write left no temporary file";

  std::optional<FileReplacement> next = FileReplacement::Begin(file);
  ASSERT_TRUE(next);
  ASSERT_TRUE(WriteAll(next->Descriptor(), "whole"));
  ASSERT_TRUE(next->Commit());
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(tmp.path())) files.push_back(entry.path());
  EXPECT_EQ(files, std::vector<fs::path>{file});
  EXPECT_EQ(ReadFileBytes(file), "whole");
}

// The new file has the mode asked for; a replacement given up leaves the file as it was.
TEST(FileReplacement, CommitGivesTheModeAndAbandonLeavesTheFile) {
  TempFolder tmp;
  const fs::path file = tmp.path() / "v.ini";
  std::ofstream(file) << "old";
  {
    std::optional<FileReplacement> dropped = FileReplacement::Begin(file, 0640);
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(WriteAll(dropped->Descriptor(), "cut"));
  }
  EXPECT_EQ(ReadFileBytes(file), "old");
  std::optional<FileReplacement> kept = FileReplacement::Begin(file, 0640);
  ASSERT_TRUE(kept);
  ASSERT_TRUE(WriteAll(kept->Descriptor(), "new"));
  ASSERT_TRUE(kept->Commit());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tmp.path())) ++files;
  EXPECT_EQ(files, 1);
  EXPECT_EQ(ReadFileBytes(file), "new");
}

}  // namespace
