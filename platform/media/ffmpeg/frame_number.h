// Pictures placed by time in a stream of constant frame rate (the video compressor, the AVI
// multiplexer): the number of the frame a start time falls on.
#pragma once

extern "C" {
#include <libavutil/mathematics.h>
}

#include <cstdint>

#include "platform/media/core/media_types.h"

// `start` in 100 ns units, `frame` the length of a frame in seconds (a stream's time base).
// Halves are rounded up on both sides of zero: the picture on show at a start point begins up
// to half a frame before it, and the next one, half a frame after, is the next frame (rounded
// away from zero, the two were two frames apart and a frame was left empty).
inline std::int64_t FrameNumberAt(REFERENCE_TIME start, AVRational frame) {
  // floor(x + 1/2) = floor((floor(2x) + 1) / 2), with x = start / frame.
  const std::int64_t twice = av_rescale_q_rnd(2 * start, AVRational{1, 10'000'000}, frame,
                                              static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
  const std::int64_t n = twice + 1;
  return n >= 0 ? n / 2 : -((-n + 1) / 2);
}
