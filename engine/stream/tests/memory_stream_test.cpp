/*
 * A sequential memory stream has no seek flag, so Seek(2) returns 0 and the next read still starts
 * at the first byte.
 */
#include <gtest/gtest.h>

#include "engine/stream/memory_stream.h"

TEST(MemoryStream, SequentialStreamIsNotSeekable) {
  vplayer::CMemoryStream s;
  s.OpenMemory({1, 2, 3}, false);
  EXPECT_EQ(s.GetFlags() & vplayer::CByteStream::kSeekable, 0);
  EXPECT_EQ(s.Seek(2), 0);
  EXPECT_EQ(s.ReadByte(), 1);
}
