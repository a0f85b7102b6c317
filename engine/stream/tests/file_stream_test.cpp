/*
 * Checks CFileStream against real temporary files. TempFile writes the given content to a path
 * built from the gtest random seed and the test name, reads the file back whole, and removes it
 * when destroyed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/stream/file_stream.h"

namespace fs = std::filesystem;
using vplayer::CFileStream;

namespace {
struct TempFile {
  fs::path path;
  explicit TempFile(const std::string& content) {
    path = fs::temp_directory_path() / ("fs_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ofstream(path, std::ios::binary) << content;
  }
  ~TempFile() { fs::remove(path); }
  std::string Read() const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};
}  // namespace

TEST(FileStream, ModesSetFlagsAndSize) {
  TempFile f("hello world");
  struct Case { int mode; int flags; int64_t size; };
  // The expected flags include kOpen: mode 0 gives 1|2 = 3, mode 2 gives 1|2|8 = 11, mode 3 gives
  // 31 and mode 1 gives 1|4 = 5. Only the seekable modes report the 11-byte size.
  for (const Case c : {Case{0, 3, 0}, Case{2, 11, 11}, Case{3, 31, 11}, Case{1, 5, 0}}) {
    CFileStream s;
    ASSERT_EQ(s.OpenFile(f.path.c_str(), c.mode), 0) << c.mode;
    EXPECT_EQ(s.GetFlags(), c.flags) << c.mode;
    EXPECT_EQ(s.Control(vplayer::kCtlSize), c.size) << c.mode;
  }
}

TEST(FileStream, CreateNewFailsOnExistingFileAndOpenOnlyFailsOnMissing) {
  TempFile f("x");
  CFileStream s;
  // kCreateNew refuses an existing file and open-only refuses a missing one; after these failed
  // opens the stream reports no flags.
  EXPECT_EQ(s.OpenFile(f.path.c_str(), CFileStream::kReadWrite | CFileStream::kCreateNew), -1);
  EXPECT_EQ(s.OpenFile((f.path.string() + ".missing").c_str(), CFileStream::kRandomRead), -1);
  EXPECT_EQ(s.GetFlags(), 0);
}

TEST(FileStream, ReadWriteSeekAndTruncateAtClose) {
  TempFile f("0123456789");
  {
    CFileStream s;
    ASSERT_EQ(s.OpenFile(f.path.c_str(), CFileStream::kReadWrite), 0);
    // Reading '4' leaves the position at 5 and AB overwrites 5 and 6, so truncating at 7 drops the
    // last three digits.
    EXPECT_EQ(s.Seek(4), 4);
    EXPECT_EQ(s.ReadByte(), '4');
    EXPECT_EQ(s.Write("AB", 2), 2);
    EXPECT_EQ(s.Control(vplayer::kCtlSetTruncateAtClose, nullptr, 1), 0);
    EXPECT_EQ(s.Control(vplayer::kCtlGetTruncateAtClose), 1);
    EXPECT_EQ(s.Close(), 0);
  }
  EXPECT_EQ(f.Read(), "01234AB");
}

TEST(FileStream, TruncateFlagIgnoredForReadOnlyFile) {
  TempFile f("abc");
  CFileStream s;
  ASSERT_EQ(s.OpenFile(f.path.c_str(), CFileStream::kRandomRead), 0);
  // The old value 0 comes back, and the switch stays off because the file is not opened
  // read-write.
  EXPECT_EQ(s.Control(vplayer::kCtlSetTruncateAtClose, nullptr, 1), 0);
  EXPECT_EQ(s.Control(vplayer::kCtlGetTruncateAtClose), 0);
}

TEST(FileStream, WriteModeAppendsAndBufferedWritesLandAtClose) {
  TempFile f("ab");
  CFileStream s;
  ASSERT_EQ(s.OpenFile(f.path.c_str(), CFileStream::kWrite), 0);
  ASSERT_EQ(s.Control(vplayer::kCtlSetWriteCapacity, nullptr, 64), 1);
  // The two bytes wait in the 64-byte write buffer, so the file stays "ab" until Close appends
  // them.
  EXPECT_EQ(s.Write("cd", 2), 2);
  EXPECT_EQ(f.Read(), "ab");
  s.Close();
  EXPECT_EQ(f.Read(), "abcd");
}
