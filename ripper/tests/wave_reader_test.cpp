// The encoder's WAVE chunk walk on hand-made layouts.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ripper/encoder/wave_reader.h"

namespace mpge {
namespace {

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Chunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body, uint32_t size) {
  out.insert(out.end(), tag, tag + 4);
  Put(out, size, 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
}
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
std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  Put(out, static_cast<uint32_t>(chunks.size() + 4), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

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
  EXPECT_EQ(layout->dataOffset, 20);
  EXPECT_EQ(layout->dataBytes, 8);  // whole 4-byte sample frames only
  EXPECT_EQ(layout->SampleFrames(), 2);
}

TEST(WaveReader, ADataSizePastTheEndIsCutToTheFile) {
  std::vector<uint8_t> chunks;
  Chunk(chunks, "fmt ", Format(1, 1, 22050, 8), 16);
  Chunk(chunks, "data", std::vector<uint8_t>(100, 0x80), 0xFFFFFFFF);
  const auto layout = Parse(Riff(chunks));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->dataBytes, 100);
}

TEST(WaveReader, RefusesWhatTheEncoderCannotTake) {
  struct Case { const char* name; std::vector<uint8_t> format; bool withData; };
  const Case cases[] = {
      {"a-law", Format(6, 1, 8000, 8), true},
      {"float", Format(3, 2, 44100, 32), true},
      {"extensible", Format(0xFFFE, 2, 44100, 16), true},
      {"24-bit", Format(1, 2, 44100, 24), true},
      {"three channels", Format(1, 3, 44100, 16), true},
      {"96 kHz", Format(1, 2, 96000, 16), true},
      {"bad alignment", Format(1, 2, 44100, 16, 3), true},
      {"no data", Format(1, 2, 44100, 16), false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> chunks;
    Chunk(chunks, "fmt ", c.format, 16);
    if (c.withData) Chunk(chunks, "data", std::vector<uint8_t>(16, 0), 16);
    std::string why;
    EXPECT_FALSE(Parse(Riff(chunks), &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
  EXPECT_FALSE(Parse({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}));
  EXPECT_FALSE(Parse({'R', 'I', 'F'}));
  std::vector<uint8_t> shortFormat;
  Chunk(shortFormat, "fmt ", {1, 0, 2, 0}, 4);
  EXPECT_FALSE(Parse(Riff(shortFormat)));
}

}  // namespace
}  // namespace mpge
