// The encoder's WAVE chunk walk on hand-made layouts.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ripper/encoder/wave_reader.h"

namespace mpge {
namespace {

// Little-endian, low byte first: Put(out, 0x1234, 2) appends 0x34 then 0x12.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The stated size is written as given, so tests can claim more or fewer bytes than the body holds;
// an odd body gets one pad byte that the size does not count.
void Chunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body, uint32_t size) {
  out.insert(out.end(), tag, tag + 4);
  Put(out, size, 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
}
// A 16-byte format body; block alignment defaults to channels × bits / 8 and the byte rate is rate
// × alignment, so 2 channels of 16 bits give 4 and 176400.
std::vector<uint8_t> Format(int tag, int channels, int rate, int bits, int align = -1) {
  std::vector<uint8_t> f;
  if (align < 0) align = channels * bits / 8;
  Put(f, tag, 2);
  Put(f, channels, 2);
  Put(f, rate, 4);
  Put(f, rate * align, 4);
  Put(f, align, 2);
  Put(f, bits, 2);
  return f;
}
// The RIFF size counts the WAVE form type plus the chunks.
std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  Put(out, static_cast<uint32_t>(chunks.size() + 4), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

// The bytes are taken by value so the buffer fmemopen reads from lives until the file is closed.
std::optional<WaveLayout> Parse(std::vector<uint8_t> bytes, std::string* why = nullptr) {
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  auto layout = ReadWaveLayout(file, why);
  std::fclose(file);
  return layout;
}

TEST(WaveReader, FindsFormatAndDataInAnyOrderPastOddChunks) {
  std::vector<uint8_t> chunks;
  Chunk(chunks, "data", std::vector<uint8_t>(10, 1), 10);
  Chunk(chunks, "odd!", {1, 2, 3}, 3);
  Chunk(chunks, "fmt ", Format(1, 2, 44100, 16), 16);
  const auto layout = Parse(Riff(chunks));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->channels, 2);
  EXPECT_EQ(layout->rate, 44100);
  // 12 bytes of RIFF header plus the data chunk's own 8, with data placed before the format chunk.
  EXPECT_EQ(layout->dataOffset, 20);
  EXPECT_EQ(layout->dataBytes, 8);  // whole 4-byte sample frames only
  EXPECT_EQ(layout->SampleFrames(), 2);
}

TEST(WaveReader, ADataSizePastTheEndIsCutToTheFile) {
  std::vector<uint8_t> chunks;
  Chunk(chunks, "fmt ", Format(1, 1, 22050, 8), 16);
  // A stated size of 0xFFFFFFFF is cut to the 100 bytes actually present; at 1 byte per mono 8-bit
  // frame nothing more is dropped.
  Chunk(chunks, "data", std::vector<uint8_t>(100, 0x80), 0xFFFFFFFF);
  const auto layout = Parse(Riff(chunks));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->dataBytes, 100);
}

// The extensible form: the plain format, 22 more bytes, valid bits, channel mask, sub-format.
std::vector<uint8_t> Extensible(int channels, int rate, int bits, uint32_t subFormat) {
  std::vector<uint8_t> f = Format(0xFFFE, channels, rate, bits);
  // 22 extra bytes: 2 of valid bits, 4 of channel mask and 16 of sub-format, making the format
  // body 40 bytes.
  Put(f, 22, 2);
  Put(f, bits, 2);
  Put(f, channels == 1 ? 4 : 3, 4);
  Put(f, subFormat, 4);
  // The sub-format code fills the first four of its 16 bytes; the remaining twelve are appended as
  // they stand.
  for (const uint8_t b : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) f.push_back(b);
  return f;
}

TEST(WaveReader, ExtensiblePcmAndUnpatchedDataSizesReadToTheEnd) {
  struct Case {
    const char* name;
    std::vector<uint8_t> format;
    uint32_t dataSize;  // as stored in the data chunk's header
    int64_t expectedBytes;
  };
  // A stored size of 0 or one past the end is read to the file's end, 400 bytes.
  const Case cases[] = {
      {"extensible PCM", Extensible(2, 44100, 16, 1), 400, 400},
      {"extensible PCM, mono 8-bit", Extensible(1, 22050, 8, 1), 400, 400},
      {"streamed header, size 0", Format(1, 2, 44100, 16), 0, 400},
      {"size past the end", Format(1, 2, 44100, 16), 0x7FFFFFF0, 400},
      {"extensible, streamed", Extensible(2, 44100, 16, 1), 0, 400},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> chunks;
    Chunk(chunks, "fmt ", c.format, static_cast<uint32_t>(c.format.size()));
    Chunk(chunks, "data", std::vector<uint8_t>(400, 0x11), c.dataSize);
    std::string why;
    const auto layout = Parse(Riff(chunks), &why);
    ASSERT_TRUE(layout) << c.name << ": " << why;
    // RIFF header 12, format chunk header 8, the format body, data chunk header 8: 44 for a plain
    // format, 68 for an extensible one.
    EXPECT_EQ(layout->dataOffset, 12 + 8 + static_cast<int64_t>(c.format.size()) + 8) << c.name;
    EXPECT_EQ(layout->dataBytes, c.expectedBytes) << c.name;
  }
}

TEST(WaveReader, RefusesWhatTheEncoderCannotTake) {
  struct Case { const char* name; std::vector<uint8_t> format; bool withData; };
  const Case cases[] = {
      {"a-law", Format(6, 1, 8000, 8), true},
      {"float", Format(3, 2, 44100, 32), true},
      {"extensible without its extension", Format(0xFFFE, 2, 44100, 16), true},
      {"24-bit", Format(1, 2, 44100, 24), true},
      {"three channels", Format(1, 3, 44100, 16), true},
      {"96 kHz", Format(1, 2, 96000, 16), true},
      {"bad alignment", Format(1, 2, 44100, 16, 3), true},
      {"65535 channels of 65535 bits (their product overflows an int)", Format(1, 65535, 44100, 65535, 1), true},
      {"no data", Format(1, 2, 44100, 16), false},
      {"extensible float", Extensible(2, 44100, 32, 3), true},
      {"extensible a-law", Extensible(1, 8000, 8, 6), true},
      {"extensible PCM, 24-bit", Extensible(2, 44100, 24, 1), true},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> chunks;
    Chunk(chunks, "fmt ", c.format, static_cast<uint32_t>(c.format.size()));
    if (c.withData) Chunk(chunks, "data", std::vector<uint8_t>(16, 0), 16);
    std::string why;
    // Each refusal must also leave a reason in why.
    EXPECT_FALSE(Parse(Riff(chunks), &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
  // A RIFF whose form type is not WAVE, a file cut inside the RIFF header, and a format chunk
  // shorter than a plain format's 16 bytes are refused too.
  EXPECT_FALSE(Parse({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}));
  EXPECT_FALSE(Parse({'R', 'I', 'F'}));
  std::vector<uint8_t> shortFormat;
  Chunk(shortFormat, "fmt ", {1, 0, 2, 0}, 4);
  EXPECT_FALSE(Parse(Riff(shortFormat)));
}

}  // namespace
}  // namespace mpge
