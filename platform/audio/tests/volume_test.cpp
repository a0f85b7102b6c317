#include "platform/audio/volume.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::audio::ApplyVolume;
using platform::audio::PcmFormat;

TEST(ApplyVolume, ScalesSixteenBitChannelsByTheirOwnWord) {
  struct Case {
    DWORD volume;
    std::int16_t left, right, wantLeft, wantRight;
  } cases[] = {
      {0xFFFFFFFF, 32767, -32768, 32767, -32768},
      {0x00000000, 32767, -32768, 0, 0},
      {0xFFFF0000, 1000, 1000, 0, 1000},
      {0x0000FFFF, 1000, 1000, 1000, 0},
      {0x80008000, -32768, 32767, static_cast<std::int16_t>(-32768LL * 0x8000 / 0xFFFF),
       static_cast<std::int16_t>(32767LL * 0x8000 / 0xFFFF)},
  };
  for (const Case& c : cases) {
    std::int16_t pcm[2] = {c.left, c.right};
    ApplyVolume(reinterpret_cast<std::uint8_t*>(pcm), 1, PcmFormat{8000, 2, 16}, c.volume);
    EXPECT_EQ(pcm[0], c.wantLeft) << std::hex << c.volume;
    EXPECT_EQ(pcm[1], c.wantRight) << std::hex << c.volume;
  }
}

TEST(ApplyVolume, EightBitSamplesScaleAroundTheirMiddle) {
  std::uint8_t pcm[4] = {0, 255, 128, 200};
  ApplyVolume(pcm, 4, PcmFormat{8000, 1, 8}, 0xFFFF0000);  // mono uses the left word: silent
  for (std::uint8_t s : pcm) EXPECT_EQ(s, 128);
  std::uint8_t half[2] = {0, 228};
  ApplyVolume(half, 2, PcmFormat{8000, 1, 8}, 0x00008000);
  EXPECT_EQ(half[0], 128 - 64);
  EXPECT_EQ(half[1], 128 + 50);
}

}  // namespace
