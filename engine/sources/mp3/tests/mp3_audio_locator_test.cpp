/*
 * Checks where LocateMp3Audio finds the audio in files built in memory: ID3v2 tags in front (one
 * or two, with or without footer), a trailing ID3v1 tag, an INFO block and leading junk must all
 * fall outside the span, and an ID3v2 tag claiming more than the file holds yields an empty span
 * at the end. A second test shows the search through leading junk stops after 1024 bytes.
 */
#include "engine/sources/mp3/mp3_audio_locator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stream/memory_stream.h"

namespace {

using vplayer::CMemoryStream;
using vplayer::LocateMp3Audio;

std::vector<char> Frames(std::size_t bytes) {
  // Filler bytes with the same two-byte frame start repeated every 418 bytes.
  std::vector<char> v(bytes, 0x55);
  for (std::size_t i = 0; i + 1 < bytes; i += 418) {
    v[i] = static_cast<char>(0xFF);
    v[i + 1] = static_cast<char>(0xFB);
  }
  return v;
}

std::vector<char> Id3v1() {
  std::vector<char> tag(128, 0);
  tag[0] = 'T';
  tag[1] = 'A';
  tag[2] = 'G';
  return tag;
}

std::vector<char> Id3v2(std::size_t bodySize, bool footer = false) {
  // Version byte 3 or 4; flag 0x10 marks a footer, which the size bytes do not count.
  std::vector<char> tag = {'I', 'D', '3', static_cast<char>(footer ? 4 : 3), 0, static_cast<char>(footer ? 0x10 : 0)};
  // The size goes in four 7-bit groups, highest first: 300 becomes 0, 0, 2, 44.
  tag.push_back(static_cast<char>((bodySize >> 21) & 0x7F));
  tag.push_back(static_cast<char>((bodySize >> 14) & 0x7F));
  tag.push_back(static_cast<char>((bodySize >> 7) & 0x7F));
  tag.push_back(static_cast<char>(bodySize & 0x7F));
  // Ten header bytes, the body, then ten footer bytes if asked: Id3v2(300, true) is 320 bytes,
  // hence the start of 320 below.
  tag.resize(10 + bodySize + (footer ? 10 : 0), 0);
  return tag;
}

std::vector<char> Join(std::initializer_list<std::vector<char>> parts) {
  std::vector<char> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Case {
  const char* name;
  std::vector<char> bytes;
  int64_t start, length;
};

TEST(LocateMp3Audio, CutsTagsAndJunkAroundTheAudio) {
  std::vector<char> info = {'I', 'N', 'F', 'O', 0, 0, 0, 20};
  info.resize(28, 'i');
  const Case cases[] = {
      {"bare frames", Frames(5000), 0, 5000},
      {"frames and ID3v1", Join({Frames(5000), Id3v1()}), 0, 5000},
      {"ID3v2 and frames", Join({Id3v2(300), Frames(5000)}), 310, 5000},
      {"ID3v2, frames and ID3v1", Join({Id3v2(300), Frames(5000), Id3v1()}), 310, 5000},
      {"two ID3v2 tags and frames", Join({Id3v2(300), Id3v2(200), Frames(5000)}), 520, 5000},
      {"ID3v2.4 with a footer and frames", Join({Id3v2(300, true), Frames(5000)}), 320, 5000},
      {"INFO block", Join({info, Frames(3000), Id3v1()}), 28, 3000},
      {"50 bytes of junk", Join({std::vector<char>(50, 'j'), Frames(3000)}), 50, 3000},
      {"ID3v2 larger than the file", Id3v2(40), 50, 0},
  };
  for (const Case& c : cases) {
    std::vector<char> bytes = c.bytes;
    if (std::string(c.name) == "ID3v2 larger than the file") {
      // Byte 9 is the lowest size group, so 100 fits in its 7 bits.
      bytes[9] = 100;  // claims 100 body bytes, holds 40
    }
    CMemoryStream file;
    ASSERT_EQ(file.OpenMemory(bytes, true), 0);
    const auto span = LocateMp3Audio(file);
    EXPECT_EQ(span.start, c.start) << c.name;
    EXPECT_EQ(span.length, c.length) << c.name;
  }
}

TEST(LocateMp3Audio, GivesUpTheJunkSearchAfter1024Bytes) {
  CMemoryStream file;
  ASSERT_EQ(file.OpenMemory(Join({std::vector<char>(2000, 'j'), Frames(3000)}), true), 0);
  const auto span = LocateMp3Audio(file);
  // The 2000 junk bytes are not all skipped: the span starts at 1024 and runs to the file's end,
  // 5000 - 1024 = 3976 bytes.
  EXPECT_EQ(span.start, 1024);
  EXPECT_EQ(span.length, 5000 - 1024);
}

}  // namespace
