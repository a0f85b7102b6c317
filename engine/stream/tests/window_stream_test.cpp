/*
 * Checks CWindowStream over memory streams: clamping to the base's size, reads limited to the
 * window while the base moves on its own, sequential bases accepted only at their current
 * position, and refusal of bases it cannot use. Ramp251 sets each byte to its index modulo 251.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/stream/memory_stream.h"
#include "engine/stream/window_stream.h"

using vplayer::CMemoryStream;
using vplayer::CWindowStream;

namespace {
std::vector<char> Ramp251(int n) {
  std::vector<char> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<char>(i % 251);
  return v;
}
}  // namespace

TEST(WindowStream, ClampsToBaseSize) {
  CMemoryStream base;
  base.OpenMemory(Ramp251(1000), true);
  CWindowStream w;
  // A window at 900 with length 500 clamps to the 100 bytes left. Start 5000 clamps to 1000, which
  // leaves length 0.
  ASSERT_EQ(w.OpenWindow(&base, 900, 500), 0);
  EXPECT_EQ(w.Control(vplayer::kCtlSize), 100);
  ASSERT_EQ(w.OpenWindow(&base, 5000, 10), 0);
  EXPECT_EQ(w.Control(vplayer::kCtlSize), 0);
}

TEST(WindowStream, ReadsOnlyItsBytesAndSeeksInside) {
  CMemoryStream base;
  base.OpenMemory(Ramp251(1000), true);
  CWindowStream w;
  ASSERT_EQ(w.OpenWindow(&base, 100, 50), 0);
  std::vector<char> out(80);
  // 80 bytes are requested but the window holds 50, so the last byte read is base byte 149.
  EXPECT_EQ(w.Read(out.data(), 80), 50);
  EXPECT_EQ(out[0], 100 % 251);
  EXPECT_EQ(static_cast<unsigned char>(out[49]), 149);
  EXPECT_EQ(w.Control(vplayer::kCtlAtEndOfInput), 1);
  base.Seek(0);  // the base moving does not disturb the window
  EXPECT_EQ(w.Seek(10), 10);
  EXPECT_EQ(w.ReadByte(), 110 % 251);
  char peek[4];
  EXPECT_EQ(w.Seek(48), 48);
  // At window position 48 only 2 bytes remain, and seeking to 100 clamps to the window length 50.
  EXPECT_EQ(w.Peek(peek, 4), 2);
  EXPECT_EQ(w.Seek(100), 50);
}

TEST(WindowStream, SequentialBaseOnlyAtItsPosition) {
  CMemoryStream base;
  base.OpenMemory(Ramp251(100), false);
  CWindowStream w;
  // The base is at 0, so a window at 10 is refused until 10 bytes are skipped. The 20-byte read
  // then leaves the base at 30.
  EXPECT_EQ(w.OpenWindow(&base, 10, 20), -1);
  base.Read(nullptr, 10);
  ASSERT_EQ(w.OpenWindow(&base, 10, 20), 0);
  EXPECT_EQ(w.GetFlags() & vplayer::CByteStream::kSeekable, 0);
  std::vector<char> out(40);
  EXPECT_EQ(w.Read(out.data(), 40), 20);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(base.ReadByte(), 30);  // the base was read only as far as the window
}

TEST(WindowStream, RefusesMissingClosedOrWriteOnlySequentialBase) {
  CMemoryStream base;
  base.OpenWritable();
  CWindowStream w;
  // A write-only sequential base is not readable, and a null or never-opened base is refused as
  // well.
  EXPECT_EQ(w.OpenWindow(&base, 0, 1), -1);
  EXPECT_EQ(w.OpenWindow(nullptr, 0, 1), -1);
  CMemoryStream closed;
  EXPECT_EQ(w.OpenWindow(&closed, 0, 1), -1);
}
