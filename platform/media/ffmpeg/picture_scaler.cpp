#include "platform/media/ffmpeg/picture_scaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/base/log.h"

namespace {
constexpr int kRowAlign = 64;
// Rows are laid out for a width rounded up to this many pixels: the vector code converts
// whole groups of pixels, and when a group does not fit in the row it leaves the last pixels
// of the row unwritten.
constexpr int kPixelGroup = 32;
// Room after every plane for what the vector code writes past the end of its last row.
constexpr std::size_t kPlanePadding = 256;

std::size_t AlignUp(std::size_t n) { return (n + kRowAlign - 1) / kRowAlign * kRowAlign; }
}  // namespace

PictureScaler::~PictureScaler() {
  sws_freeContext(sws_);
  av_free(buffer_);
}

bool PictureScaler::Reserve(std::size_t bytes) {
  if (bytes <= capacity_) return true;
  av_free(buffer_);
  buffer_ = static_cast<uint8_t*>(av_malloc(bytes));
  capacity_ = buffer_ ? bytes : 0;
  return buffer_ != nullptr;
}

bool PictureScaler::Scale(const AVFrame* frame, AVPixelFormat format, int width, int height, uint8_t* const planes[4],
                          const int strides[4]) {
  if (!frame || width <= 0 || height <= 0 || frame->width <= 0 || frame->height <= 0) return false;
  sws_ = sws_getCachedContext(sws_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                              height, format, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_) {
    MORVANE_LOG(media, Error, "picture scaler: no scaler from %dx%d to %dx%d", frame->width, frame->height, width,
                height);
    return false;
  }
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  // Rows of whole groups of pixels are written exactly: no copy needed (the video window).
  const int planeCount = av_pix_fmt_count_planes(format);
  if (planeCount == 1 && width % kPixelGroup == 0 && strides[0] >= av_image_get_linesize(format, width, 0))
    return sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, strides) == height;
  int linesizes[4] = {};
  const int groupedWidth = (width + kPixelGroup - 1) / kPixelGroup * kPixelGroup;
  if (!desc || av_image_fill_linesizes(linesizes, format, groupedWidth) < 0) return false;
  int rows[4] = {};
  std::size_t offsets[4] = {};
  std::size_t total = 0;
  for (int p = 0; p < planeCount; ++p) {
    linesizes[p] = static_cast<int>(AlignUp(static_cast<std::size_t>(linesizes[p])));
    rows[p] = (p == 1 || p == 2) ? AV_CEIL_RSHIFT(height, desc->log2_chroma_h) : height;
    offsets[p] = total;
    total += AlignUp(static_cast<std::size_t>(linesizes[p]) * static_cast<std::size_t>(rows[p]) + kPlanePadding);
  }
  if (!Reserve(total)) return false;
  uint8_t* work[4] = {};
  for (int p = 0; p < planeCount; ++p) work[p] = buffer_ + offsets[p];
  if (sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, work, linesizes) != height) return false;
  for (int p = 0; p < planeCount; ++p) {
    const int bytes = av_image_get_linesize(format, width, p);
    av_image_copy_plane(planes[p], strides[p], work[p], linesizes[p], bytes, rows[p]);
  }
  return true;
}
