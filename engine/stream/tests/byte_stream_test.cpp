/*
 * Checks the base stream's behaviour through CMemoryStream: short reads and fill bytes, skipping
 * with a null buffer, clamped seeks, peeks with and without a buffer, buffered reads and writes,
 * bit input and output in both bit orders, tee, redirect, and the control codes. Ramp makes each
 * byte equal its index modulo 256, so every expected value follows from its position.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/stream/memory_stream.h"

using vplayer::CByteStream;
using vplayer::CMemoryStream;

namespace {
std::vector<char> Ramp(int n) {
  std::vector<char> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<char>(i & 0xFF);
  return v;
}
}  // namespace

// After 4 bytes only 6 remain, so the 16-byte read returns 6 with out[0..5] = 4..9. Fill byte 0
// overwrites the other 10 slots, and ShortReadClear returns the old flag 1 before it resets it.
TEST(ByteStream, ShortReadPadsWithFillByteAndSetsFlag) {
  CMemoryStream s;
  s.OpenMemory(Ramp(10), true);
  s.Control(vplayer::kCtlSetFillByte, nullptr, 0);
  std::vector<char> out(16, 'x');
  EXPECT_EQ(s.Read(out.data(), 4), 4);
  EXPECT_EQ(s.Read(out.data(), 16), 6);
  EXPECT_EQ(out[5], 9);
  for (int i = 6; i < 16; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], 0) << i;
  EXPECT_EQ(s.Control(vplayer::kCtlShortReadClear), 1);
  EXPECT_EQ(s.Control(vplayer::kCtlShortRead), 0);
}

// Without a fill byte set, the unfilled tail keeps its 'x'.
TEST(ByteStream, ShortReadWithoutFillByteLeavesMemory) {
  CMemoryStream s;
  s.OpenMemory(Ramp(2), true);
  std::vector<char> out(4, 'x');
  EXPECT_EQ(s.Read(out.data(), 4), 2);
  EXPECT_EQ(out[2], 'x');
  EXPECT_EQ(s.Control(vplayer::kCtlShortRead), 1);
}

// A null buffer skips bytes: 600 are skipped, the byte at 600 reads as 600 & 0xFF, and only 399 of
// the 1000 remain after position 601.
TEST(ByteStream, NullReadSkipsAndStopsShortAtEnd) {
  CMemoryStream s;
  s.OpenMemory(Ramp(1000), true);
  EXPECT_EQ(s.Read(nullptr, 600), 600);
  EXPECT_EQ(s.Control(vplayer::kCtlPosition), 600);
  EXPECT_EQ(s.ReadByte(), 600 & 0xFF);
  EXPECT_EQ(s.Read(nullptr, 600), 399);
  EXPECT_EQ(s.Control(vplayer::kCtlDeviceAtEnd), 1);
}

// SeekFromEnd(-4) lands on 96. PeekBE16 combines 96 and 97 big-endian without consuming them,
// ReadBE32 then takes 96..99, and PeekBE32 at the end yields 0.
TEST(ByteStream, SeekClampsAndPeekDoesNotConsume) {
  CMemoryStream s;
  s.OpenMemory(Ramp(100), true);
  EXPECT_EQ(s.Seek(-5), 0);
  EXPECT_EQ(s.Seek(500), 100);
  EXPECT_EQ(s.SeekFromEnd(-4), 96);
  EXPECT_EQ(s.PeekBE16(), (96u << 8) | 97u);
  EXPECT_EQ(s.ReadBE32(), 0x60616263u);
  EXPECT_EQ(s.Control(vplayer::kCtlRemaining), 0);
  EXPECT_EQ(s.PeekBE32(), 0u);  // missing bytes read as 0
}

// With capacity 0 the peek cannot use a buffer, and with 3 it is larger than the buffer; in every
// case it must match the following read, and Total counts only the 6 bytes consumed.
TEST(ByteStream, SequentialPeekWithAndWithoutBuffer) {
  for (int capacity : {0, 3, 64}) {
    CMemoryStream s;
    s.OpenMemory(Ramp(20), false);
    ASSERT_EQ(s.Control(vplayer::kCtlSetBufferCapacity, nullptr, capacity), 1);
    char peeked[5] = {};
    EXPECT_EQ(s.Peek(peeked, 5), 5) << capacity;
    char read[5] = {};
    EXPECT_EQ(s.Read(read, 5), 5);
    EXPECT_EQ(std::vector<char>(peeked, peeked + 5), std::vector<char>(read, read + 5));
    EXPECT_EQ(read[4], 4);
    EXPECT_EQ(s.ReadByte(), 5) << capacity;
    EXPECT_EQ(s.Control(vplayer::kCtlTotal), 6);
  }
}

// The step goes 1, 38, 75, ... with step % 290 + 37, so it never exceeds 326. The Seek(1000) fires
// only when exactly 1000 bytes are collected and targets that same position, so the output must
// still equal the input.
TEST(ByteStream, BufferedSeekableReadMatchesUnbuffered) {
  const auto data = Ramp(5000);
  for (int capacity : {0, 7, 256, 8192}) {
    CMemoryStream s;
    s.OpenMemory(data, true);
    ASSERT_EQ(s.Control(vplayer::kCtlSetBufferCapacity, nullptr, capacity), 1);
    std::vector<char> out;
    char chunk[400];  // steps run up to 326 bytes
    int step = 1;
    while (true) {
      const int got = s.Read(chunk, step);
      out.insert(out.end(), chunk, chunk + got);
      if (got < step) break;
      step = step % 290 + 37;
      if (out.size() == 1000) s.Seek(1000);  // inside or outside the buffer
    }
    EXPECT_EQ(out, data) << capacity;
    EXPECT_EQ(s.Seek(10), 10);
    EXPECT_EQ(s.ReadByte(), 10) << capacity;
  }
}

// 101 followed by 0001 0010 0011 0100 is 19 bits, so three bytes are written and the last byte
// holds 100 plus five padding ones.
TEST(ByteStream, BitsRoundTripWithPadding) {
  CMemoryStream w;
  w.OpenWritable();
  w.Control(vplayer::kCtlSetPadding, nullptr, 1);
  w.WriteBits(0b101, 3);
  w.WriteBits(0x1234, 16);
  w.FlushBits();
  ASSERT_EQ(w.bytes().size(), 3u);
  // 101 0001 0010 0011 0100 then five padding ones
  EXPECT_EQ(static_cast<unsigned char>(w.bytes()[0]), 0b10100010u);
  EXPECT_EQ(static_cast<unsigned char>(w.bytes()[2]), 0b10011111u);

  CMemoryStream r;
  r.OpenMemory(w.bytes(), true);
  EXPECT_EQ(r.ReadBits(3), 0b101u);
  EXPECT_EQ(r.ReadBits(16), 0x1234u);
  r.AlignToByte();
  EXPECT_EQ(r.ReadBits(1), 0u);  // nothing left
}

// With a 16-byte write buffer, part of the 100 bytes is still held back until Finish.
TEST(ByteStream, BufferedWritesReachTheDeviceAtFinish) {
  CMemoryStream w;
  w.OpenWritable();
  ASSERT_EQ(w.Control(vplayer::kCtlSetWriteCapacity, nullptr, 16), 1);
  const auto data = Ramp(100);
  for (int i = 0; i < 100; i += 10) EXPECT_EQ(w.Write(data.data() + i, 10), 10);
  EXPECT_LT(w.bytes().size(), 100u);
  w.Finish();
  EXPECT_EQ(w.bytes(), data);
}

// The tee copies both the 20 bytes read into buf and the 10 bytes skipped with a null buffer.
TEST(ByteStream, TeeReceivesEveryByteRead) {
  CMemoryStream src, copy;
  src.OpenMemory(Ramp(50), false);
  copy.OpenWritable();
  src.Control(vplayer::kCtlSetTee, &copy);
  char buf[20];
  src.Read(buf, 20);
  src.Read(nullptr, 10);
  EXPECT_EQ(copy.bytes(), std::vector<char>(Ramp(30)));
}

// A plain CByteStream with a redirect reports the inner stream's flags, bytes and size, and after
// Close it reports no flags.
TEST(ByteStream, RedirectForwardsToOwnedTarget) {
  CByteStream outer;
  auto* inner = new CMemoryStream;
  inner->OpenMemory(Ramp(8), true);
  outer.SetRedirect(inner, true);
  EXPECT_EQ(outer.GetFlags() & CByteStream::kSeekable, CByteStream::kSeekable);
  EXPECT_EQ(outer.ReadByte(), 0);
  EXPECT_EQ(outer.Control(vplayer::kCtlSize), 8);
  EXPECT_EQ(outer.Close(), 0);  // closes and deletes the inner stream
  EXPECT_EQ(outer.GetFlags(), 0);
}

// A stream that was never opened transfers nothing and counts as being at the end for both
// directions.
TEST(ByteStream, ClosedStreamRefusesEverything) {
  CMemoryStream s;
  char b[4];
  EXPECT_EQ(s.Read(b, 4), 0);
  EXPECT_EQ(s.Write(b, 4), 0);
  EXPECT_EQ(s.Control(vplayer::kCtlAtEndOfInput), 1);
  EXPECT_EQ(s.Control(vplayer::kCtlAtEndOfOutput), 1);
}

// Setters return the previous value: fill byte -1, padding 0 and bit order 0. Buffered unread is
// 32 - 10 = 22, and GetPadding reports ones as 0xFF.
TEST(ByteStream, ControlCodesReportAndChangeState) {
  CMemoryStream s;
  s.OpenMemory(Ramp(100), true);
  ASSERT_EQ(s.Control(vplayer::kCtlSetBufferCapacity, nullptr, 32), 1);
  EXPECT_EQ(s.Control(vplayer::kCtlGetBufferCapacity), 32);
  char b[10];
  s.Read(b, 10);
  EXPECT_EQ(s.Control(vplayer::kCtlBufferedUnread), 22);  // 32 buffered, 10 taken
  EXPECT_EQ(s.Control(vplayer::kCtlBufferOffset), 10);
  EXPECT_EQ(s.Control(vplayer::kCtlSetBufferCapacity, nullptr, 64), 0);  // not while bytes are buffered
  EXPECT_EQ(s.Control(vplayer::kCtlRemaining), 90);
  EXPECT_EQ(s.Control(vplayer::kCtlAtEndOfInput), 0);
  EXPECT_EQ(s.Control(vplayer::kCtlAtEndOfOutput), 1);  // not writable
  EXPECT_EQ(s.Control(vplayer::kCtlSetFillByte, nullptr, 0x7F), -1);
  EXPECT_EQ(s.Control(vplayer::kCtlGetFillByte), 0x7F);
  EXPECT_EQ(s.Control(vplayer::kCtlSetPadding, nullptr, 1), 0);
  EXPECT_EQ(s.Control(vplayer::kCtlGetPadding), 0xFF);
  EXPECT_EQ(s.Control(vplayer::kCtlSetBitOrder, nullptr, 1), 0);
  EXPECT_EQ(s.Control(vplayer::kCtlGetBitOrder), 1);
  EXPECT_EQ(s.Control(1234), 0);  // unknown codes answer 0

  CMemoryStream seq;
  seq.OpenMemory(Ramp(10), false);
  EXPECT_EQ(seq.Control(vplayer::kCtlEndReading), 1);
  EXPECT_EQ(seq.GetFlags() & CByteStream::kReadable, 0);
  EXPECT_EQ(seq.Read(b, 1), 0);

  CMemoryStream w;
  w.OpenWritable();
  w.WriteBits(1, 1);
  // The single pending 1 bit is padded with zeros, giving 0x80, and after EndWriting further
  // writes return 0.
  EXPECT_EQ(w.Control(vplayer::kCtlEndWriting), 1);  // flushes the pending bit first
  EXPECT_EQ(w.bytes().size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(w.bytes()[0]), 0x80u);
  EXPECT_EQ(w.Write("x", 1), 0);
}

// Least significant bit first: 011 fills bits 0-2 and 10101 fills bits 3-7, so the byte is 10101
// 011.
TEST(ByteStream, LeastSignificantBitFirstOrder) {
  CMemoryStream w;
  w.OpenWritable();
  w.Control(vplayer::kCtlSetBitOrder, nullptr, 1);
  w.WriteBits(0b011, 3);
  w.WriteBits(0b10101, 5);
  ASSERT_EQ(w.bytes().size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(w.bytes()[0]), 0b10101011u);
  CMemoryStream r;
  r.OpenMemory(w.bytes(), true);
  r.Control(vplayer::kCtlSetBitOrder, nullptr, 1);
  EXPECT_EQ(r.ReadBits(3), 0b011u);
  EXPECT_EQ(r.ReadBits(5), 0b10101u);
}
