#include <gtest/gtest.h>

#include "engine/mpeg/mpeg_header.h"

using namespace vplayer::mpeg;

TEST(MpegHeader, FrameLengthsAndSamplesByVersionAndLayer) {
  struct Case { uint8_t b1, b2, b3; int rate, kbps, bytes, samples; };
  const Case cases[] = {
      {0xFB, 0x90, 0x44, 44100, 128, 417, 1152},  // MPEG-1 Layer III
      {0xFB, 0x92, 0x44, 44100, 128, 418, 1152},  // padded
      {0xF3, 0x80, 0x44, 22050, 64, 208, 576},    // MPEG-2 Layer III uses 72
      {0xE3, 0x48, 0xC4, 8000, 32, 288, 576},     // MPEG 2.5 Layer III
      {0xFD, 0x94, 0x04, 48000, 160, 480, 1152},  // MPEG-1 Layer II
      {0xFF, 0x94, 0x04, 48000, 288, 288, 384},   // MPEG-1 Layer I: (12 x 288000 / 48000) x 4
  };
  for (const auto& c : cases) {
    const uint8_t bytes[4] = {0xFF, c.b1, c.b2, c.b3};
    FrameHeader h;
    ASSERT_TRUE(ParseFrameHeader(bytes, &h)) << int(c.b1);
    EXPECT_EQ(h.SampleRate(), c.rate);
    EXPECT_EQ(h.BitrateKbps(), c.kbps);
    EXPECT_EQ(h.FrameBytes(), c.bytes) << int(c.b1);
    EXPECT_EQ(h.SamplesPerFrame(), c.samples);
  }
}

TEST(MpegHeader, RefusesUnusableHeaders) {
  const uint8_t cases[][4] = {
      {0xFF, 0xDB, 0x90, 0x44},  // no sync
      {0xFF, 0xEB, 0x90, 0x44},  // reserved version
      {0xFF, 0xF9, 0x90, 0x44},  // reserved layer
      {0xFF, 0xE5, 0x90, 0x44},  // MPEG 2.5 Layer II
      {0xFF, 0xFB, 0x00, 0x44},  // free format
      {0xFF, 0xFB, 0xF0, 0x44},  // bit-rate index 15
      {0xFF, 0xFB, 0x9C, 0x44},  // sample-rate index 3
  };
  for (const auto& b : cases) {
    FrameHeader h;
    EXPECT_FALSE(ParseFrameHeader(b, &h)) << int(b[1]) << " " << int(b[2]);
  }
}
