#include "platform/base/wave_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::vector<BYTE> Bytes(const WAVEFORMATEX& header, std::vector<BYTE> extra) {
  std::vector<BYTE> out(sizeof header + extra.size());
  std::memcpy(out.data(), &header, sizeof header);
  std::copy(extra.begin(), extra.end(), out.begin() + sizeof header);
  return out;
}

TEST(WaveFormat, HeaderHasTheFileLayout) {
  WAVEFORMATEX wf;
  wf.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  wf.nChannels = 2;
  wf.nSamplesPerSec = 44100;
  wf.nAvgBytesPerSec = 16000;
  wf.nBlockAlign = 1;
  wf.cbSize = 12;
  const BYTE expected[18] = {0x55, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x80, 0x3E, 0, 0, 1, 0, 0, 0, 12, 0};
  EXPECT_EQ(0, std::memcmp(&wf, expected, sizeof expected));
}

TEST(WaveFormat, CopiesHeaderAndExtraBytesOnly) {
  WAVEFORMATEX wf;
  wf.wFormatTag = WAVE_FORMAT_ADPCM;
  wf.cbSize = 4;
  std::vector<BYTE> block = Bytes(wf, {1, 2, 3, 4, 0xEE, 0xEE});  // two bytes past the format
  const std::vector<BYTE> copy = CopyWaveFormat(block.data(), block.size());
  ASSERT_EQ(22u, copy.size());
  EXPECT_EQ(std::vector<BYTE>(block.begin(), block.begin() + 22), copy);
}

TEST(WaveFormat, RefusesBlocksShorterThanTheyAnnounce) {
  WAVEFORMATEX wf;
  wf.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  wf.cbSize = 12;
  std::vector<BYTE> block = Bytes(wf, {1, 2, 3});
  EXPECT_TRUE(CopyWaveFormat(block.data(), block.size()).empty());
  EXPECT_TRUE(CopyWaveFormat(block.data(), 10).empty());
  EXPECT_TRUE(CopyWaveFormat(nullptr, 18).empty());
}

TEST(WaveFormat, SixteenBytePcmHeaderIsCompleted) {
  WAVEFORMATEX pcm;
  pcm.nChannels = 1;
  pcm.nSamplesPerSec = 8000;
  pcm.wBitsPerSample = 8;
  pcm.cbSize = 0x7777;  // not part of a 16-byte block
  std::vector<BYTE> block = Bytes(pcm, {});
  const std::vector<BYTE> copy = CopyWaveFormat(block.data(), kPcmWaveFormatSize);
  ASSERT_EQ(18u, copy.size());
  WAVEFORMATEX back;
  std::memcpy(&back, copy.data(), sizeof back);
  EXPECT_EQ(0, back.cbSize);
  EXPECT_EQ(8000u, back.nSamplesPerSec);
  // A 16-byte block of another tag has no room for its cbSize.
  reinterpret_cast<WAVEFORMATEX*>(block.data())->wFormatTag = WAVE_FORMAT_ADPCM;
  EXPECT_TRUE(CopyWaveFormat(block.data(), kPcmWaveFormatSize).empty());
}

}  // namespace
