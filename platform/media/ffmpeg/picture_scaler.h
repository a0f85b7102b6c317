// Picture conversion with libswscale into rows of any layout.
//
// The vector code of libswscale writes past the end of a row (tens of bytes at small or odd
// widths), and leaves the last pixels of a row unwritten when its rows are not wide enough
// for whole groups of pixels. So it writes into a caller's rows directly only when they are
// top-down rows of one plane, a whole number of groups wide (those it writes exactly); else
// it converts into a buffer of its own with wide, aligned rows and padded planes, which is
// then copied row by row.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFrame;
struct SwsContext;

class PictureScaler {
 public:
  PictureScaler() = default;
  ~PictureScaler();
  PictureScaler(const PictureScaler&) = delete;
  PictureScaler& operator=(const PictureScaler&) = delete;

  // Converts `frame` to `width` x `height` pixels of `format` into `planes`, whose rows are
  // `strides` bytes apart (negative for bottom-up rows). Only the picture's own bytes of each
  // row are written. False when the conversion is not possible.
  bool Scale(const AVFrame* frame, AVPixelFormat format, int width, int height, uint8_t* const planes[4],
             const int strides[4]);

 private:
  bool Reserve(std::size_t bytes);

  SwsContext* sws_ = nullptr;
  uint8_t* buffer_ = nullptr;
  std::size_t capacity_ = 0;
};
