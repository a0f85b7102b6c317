/*
 * Tests EnumCdDrivesInto, which copies a list of drive roots into a caller buffer as
 * NUL-terminated strings placed back to back. It reports the drive count and the byte total of the
 * whole list. The cases check three things: only whole roots that fit are copied, the bytes left
 * over are zeroed, and nothing is written past bufSize.
 */
#include "engine/facade/cd_drive_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
TEST(CdDriveList, BufferRules) {
  const std::vector<std::string> two = {"D:\\", "F:\\"};
  struct Case {
    int bufSize;
    bool giveBuf;
    std::string filled;  // expected buffer bytes (NULs included)
    int bytes;           // -7 = untouched
  };
  // A case with bufSize 4 has room for "D:\" and its NUL and nothing more, yet bytes still reads
  // 8, four bytes for each of the two roots.
  const Case cases[] = {
      {4, true, std::string("D:\\\0", 4), 8},   // only the first root fits; bytes counts both
      {7, true, std::string("D:\\\0\0\0\0", 7), 8},
      {8, true, std::string("D:\\\0F:\\\0", 8), 8},
      {12, true, std::string("D:\\\0F:\\\0\0\0\0\0", 12), 8},
      {0, false, "", -7},                       // bytes only together with buf
  };
  for (const Case& c : cases) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    int count = -7, bytes = -7;
    EXPECT_EQ(EnumCdDrivesInto(two, &count, c.giveBuf ? buf : nullptr, c.bufSize, &bytes), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytes, c.bytes) << c.bufSize;
    if (c.giveBuf) {
      EXPECT_EQ(std::string(buf, c.bufSize), c.filled) << c.bufSize;
      // buf holds 16 bytes of 'x' and bufSize is at most 12, so buf[bufSize] is the first byte the
      // function must leave alone.
      EXPECT_EQ(buf[c.bufSize], 'x') << "wrote past bufSize " << c.bufSize;
    }
  }
}

TEST(CdDriveList, NoDrives) {
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  int count = -1, bytes = -1;
  EXPECT_EQ(EnumCdDrivesInto({}, &count, buf, 8, &bytes), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(bytes, 0);
  // With no drives the whole buffer is zeroed and both the count and the byte total are 0.
  EXPECT_EQ(std::string(buf, 8), std::string(8, '\0'));
  // All three out pointers may be null together, and the call still succeeds.
  EXPECT_EQ(EnumCdDrivesInto({"D:\\"}, nullptr, nullptr, 0, nullptr), 0);
}
}  // namespace
