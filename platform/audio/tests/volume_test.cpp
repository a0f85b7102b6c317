/*
 * Checks ApplyVolume against worked values. Each 16-bit channel scales by its own word of the
 * volume, and 8-bit samples scale around 128. The 24-bit, 32-bit integer and float samples, and
 * channels past the second, follow the same rule.
 */
#include "platform/audio/volume.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::audio::ApplyVolume;
using platform::audio::PcmFormat;

TEST(ApplyVolume, ScalesSixteenBitChannelsByTheirOwnWord) {
  // The low word of volume scales the left channel and the high word the right, so 0xFFFF0000
  // silences the left and keeps the right.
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
    // One stereo frame: pcm[0] is channel 0, scaled by the low word, and pcm[1] is channel 1,
    // scaled by the high word. For 0x80008000, -32768 * 0x8000 / 0xFFFF is -16384.25, which
    // truncates toward zero to -16384.
    ApplyVolume(reinterpret_cast<std::uint8_t*>(pcm), 1, PcmFormat{8000, 2, 16}, c.volume);
    EXPECT_EQ(pcm[0], c.wantLeft) << std::hex << c.volume;
    EXPECT_EQ(pcm[1], c.wantRight) << std::hex << c.volume;
  }
}

TEST(ApplyVolume, EightBitSamplesScaleAroundTheirMiddle) {
  std::uint8_t pcm[4] = {0, 255, 128, 200};
  // Low word 0 and mono: channel 0 uses the low word, so every sample goes to the middle value
  // 128.
  ApplyVolume(pcm, 4, PcmFormat{8000, 1, 8}, 0xFFFF0000);  // mono uses the left word: silent
  for (std::uint8_t s : pcm) EXPECT_EQ(s, 128);
  std::uint8_t half[2] = {0, 228};
  // Gain 0x8000. Sample 0 is 128 below the middle: -128 * 32768 / 65535 truncates to -64, giving
  // 64. Sample 228 is 100 above: that gives 50, so 178.
  ApplyVolume(half, 2, PcmFormat{8000, 1, 8}, 0x00008000);
  EXPECT_EQ(half[0], 128 - 64);
  EXPECT_EQ(half[1], 128 + 50);
}

TEST(ApplyVolume, WideAndFloatSamplesAndExtraChannels) {
  // 24-bit stereo: -8388608 and 8388607 at half and quarter volume.
  std::uint8_t pcm24[6] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F};
  // Low word 0x8000 (about half) for the left, high word 0x4000 (about a quarter) for the right.
  // The bytes 00 00 80 and FF FF 7F are the 24-bit extremes, little-endian.
  ApplyVolume(pcm24, 1, PcmFormat{48000, 2, 24}, 0x40008000);
  // Reassembles three little-endian bytes, then shifts up and arithmetically back down to
  // sign-extend bit 23.
  const std::int32_t l24 = static_cast<std::int32_t>((pcm24[0] | pcm24[1] << 8 | pcm24[2] << 16) << 8) >> 8;
  const std::int32_t r24 = static_cast<std::int32_t>((pcm24[3] | pcm24[4] << 8 | pcm24[5] << 16) << 8) >> 8;
  EXPECT_EQ(l24, static_cast<std::int32_t>(-8388608LL * 0x8000 / 0xFFFF));
  EXPECT_EQ(r24, static_cast<std::int32_t>(8388607LL * 0x4000 / 0xFFFF));

  std::int32_t pcm32[2] = {2147483647, -2147483647 - 1};
  // Low word full and high word zero: the left sample is untouched, and the right one becomes 0.
  ApplyVolume(reinterpret_cast<std::uint8_t*>(pcm32), 1, PcmFormat{48000, 2, 32}, 0x0000FFFF);
  EXPECT_EQ(pcm32[0], 2147483647);
  EXPECT_EQ(pcm32[1], 0);

  PcmFormat floats{48000, 3, 32};
  floats.isFloat = true;
  float f[3] = {1.0f, -1.0f, 0.5f};
  // A third channel takes the mean of the words, (0xFFFF + 0) / 2 = 0x7FFF, so 0.5 scales to about
  // 0.25.
  ApplyVolume(reinterpret_cast<std::uint8_t*>(f), 1, floats, 0x0000FFFF);
  EXPECT_FLOAT_EQ(f[0], 1.0f);
  EXPECT_FLOAT_EQ(f[1], 0.0f);
  EXPECT_NEAR(f[2], 0.25f, 1e-4);  // third channel: the mean of the two words
}

}  // namespace
