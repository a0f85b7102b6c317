// Pictures placed by time get the frame their start falls on, halves rounded up on both sides
// of zero: the picture on show at a start point (half a frame before it) and the next one are
// neighbours.
#include <gtest/gtest.h>

#include "platform/media/ffmpeg/frame_number.h"

namespace {

TEST(FrameNumberAt, RoundsHalvesUpOnBothSidesOfZero) {
  struct Case {
    REFERENCE_TIME start;
    AVRational frame;
    std::int64_t number;
  };
  const AVRational pal{1, 25}, ntsc{1001, 30000};
  for (const Case& c : {Case{-200'000, pal, 0}, Case{200'000, pal, 1}, Case{-200'001, pal, -1}, Case{199'999, pal, 0},
                        Case{0, pal, 0}, Case{400'000, pal, 1}, Case{-600'000, pal, -1}, Case{600'000, pal, 2},
                        Case{-1'200'000, pal, -3}, Case{166'834, ntsc, 1}, Case{-166'833, ntsc, 0},
                        Case{10'010'000, ntsc, 30}})
    EXPECT_EQ(FrameNumberAt(c.start, c.frame), c.number) << c.start << " at " << c.frame.num << "/" << c.frame.den;
}

}  // namespace
