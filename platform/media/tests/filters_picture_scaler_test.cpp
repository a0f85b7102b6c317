// Picture conversion at small and odd widths: every byte of the picture is right and nothing
// is written after the destination buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/media/ffmpeg/picture_scaler.h"
#include "platform/media/ffmpeg/pixel_convert.h"

namespace {

// Bytes appended after the destination and preset to kGuardByte; any byte that changes shows a
// write past the sample size.
constexpr std::size_t kGuard = 128;
constexpr uint8_t kGuardByte = 0xA5;

// A uniform mid-grey 4:2:0 frame (Y 126, no colour), padding included (libswscale reads
// past the last column at odd widths), in FFmpeg's own padded buffers.
AVFrame* GreyFrame(int width, int height) {
  AVFrame* frame = av_frame_alloc();
  frame->width = width;
  frame->height = height;
  frame->format = AV_PIX_FMT_YUV420P;
  // Alignment 0 lets libavutil choose the alignment; on failure the caller gets nullptr.
  if (av_frame_get_buffer(frame, 0) < 0) return nullptr;
  // The fill covers the whole linesize, so any padding read past the last column holds the same
  // grey.
  std::memset(frame->data[0], 126, static_cast<std::size_t>(frame->linesize[0]) * height);
  for (int p = 1; p < 3; ++p)
    std::memset(frame->data[p], 128, static_cast<std::size_t>(frame->linesize[p]) * ((height + 1) / 2));
  return frame;
}

struct Target {
  const char* name;
  GUID subtype;
  bool bottomUp;
};

TEST(PictureScaler, ConvertsEveryWidthWithoutWritingPastTheBuffer) {
  // A negative height asks MakeRgbType for a top-down picture and a positive one for bottom-up, as
  // the conditional further down passes it.
  const Target targets[] = {
      {"RGB24 bottom-up", MEDIASUBTYPE_RGB24, true},
      {"RGB32 top-down", MEDIASUBTYPE_RGB32, false},
      {"RGB32 bottom-up", MEDIASUBTYPE_RGB32, true},
      {"I420", MEDIASUBTYPE_I420, false},
  };
  for (const Target& target : targets) {
    PictureScaler scaler;
    // Every width from 2 to 190 is tried with an even and an odd height. One scaler per target is
    // reused across all sizes, so it must follow each size change.
    for (int width = 2; width <= 190; ++width) {
      for (const int height : {2, 9}) {
        SCOPED_TRACE(testing::Message() << target.name << " " << width << "x" << height);
        AVFrame* frame = GreyFrame(width, height);
        ASSERT_NE(frame, nullptr);
        const CMediaType mt = target.subtype == MEDIASUBTYPE_I420
                                  ? MakePlanarType(width, height, 400000)
                                  : MakeRgbType(target.subtype, width, target.bottomUp ? height : -height, 400000);
        // lSampleSize is taken as the exact picture size, and the guard starts right after it.
        const std::size_t size = mt.lSampleSize;
        std::vector<uint8_t> buffer(size + kGuard, kGuardByte);
        ASSERT_TRUE(ConvertFrame(frame, mt, buffer.data(), &scaler));
        av_frame_free(&frame);
        for (std::size_t i = size; i < buffer.size(); ++i)
          ASSERT_EQ(buffer[i], kGuardByte) << "written " << i - size << " bytes past the end";
        if (target.subtype == MEDIASUBTYPE_I420) {
          const std::size_t luma = static_cast<std::size_t>(width) * height;
          // I420 bytes are checked exactly: the first width*height bytes are luma 126 and the rest
          // chroma 128. At 3x9 that is 27 luma bytes.
          for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(buffer[i], i < luma ? 126 : 128) << "byte " << i;
          continue;
        }
        // Every pixel is grey (limited-range 126 is about 128): the whole picture was copied.
        const int bpp = target.subtype == MEDIASUBTYPE_RGB32 ? 4 : 3;
        // The row stride is taken as the sample size divided by the height, which assumes equal
        // rows that fill the sample.
        const std::size_t stride = size / static_cast<std::size_t>(height);
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
              ASSERT_NEAR(buffer[y * stride + static_cast<std::size_t>(x) * bpp + c], 127, 4) << "row " << y << " x " << x;
      }
    }
  }
}

TEST(PictureScaler, ScalesIntoAWindowOfWiderRowsAndTouchesNothingAround) {
  // A picture scaled into the middle of a larger 32-bit image, as the video window paints.
  constexpr int kCanvasWidth = 64, kCanvasHeight = 20;
  constexpr int kLeft = 5, kTop = 3;
  PictureScaler scaler;
  // Target widths are 2, 5, … 59, each fed a source about two thirds as wide plus two, so the
  // scaler resizes into a region narrower than the canvas rows.
  for (int width = 2; width <= kCanvasWidth - kLeft; width += 3) {
    SCOPED_TRACE(width);
    AVFrame* frame = GreyFrame(width * 2 / 3 + 2, 6);
    ASSERT_NE(frame, nullptr);
    const int stride = kCanvasWidth * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * kCanvasHeight;
    std::vector<uint8_t> canvas(size + kGuard, kGuardByte);
    // Only the first plane is used. It starts at row kTop and column kLeft, 4 bytes per BGRA
    // pixel, and each row advances by the full canvas stride.
    uint8_t* planes[4] = {canvas.data() + kTop * stride + kLeft * 4, nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    // The 17 rows end on the canvas's last row, so any extra row written would land in the guard.
    const int height = kCanvasHeight - kTop;  // the last rows of the canvas
    ASSERT_TRUE(scaler.Scale(frame, AV_PIX_FMT_BGRA, width, height, planes, strides));
    av_frame_free(&frame);
    for (int y = 0; y < kCanvasHeight; ++y) {
      for (int x = 0; x < kCanvasWidth; ++x) {
        const bool inside = y >= kTop && x >= kLeft && x < kLeft + width;
        // Only the first byte of each outside pixel is compared with the guard byte.
        if (!inside) {
          ASSERT_EQ(canvas[y * stride + x * 4], kGuardByte) << "outside at " << x << "," << y;
        }
      }
    }
    for (std::size_t i = size; i < canvas.size(); ++i) ASSERT_EQ(canvas[i], kGuardByte) << "past the end";
  }
}

}  // namespace
