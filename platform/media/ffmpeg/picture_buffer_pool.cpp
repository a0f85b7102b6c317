#include "platform/media/ffmpeg/picture_buffer_pool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>

namespace {
// The widest SIMD alignment FFmpeg's decoders use, and the slack they may read past a plane.
constexpr int kAlignment = 64;
constexpr std::size_t kPlaneSlack = 16 + kAlignment - 1;

bool Poolable(const AVCodecContext* context, AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  return descriptor && !(descriptor->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL)) &&
         (context->codec->capabilities & AV_CODEC_CAP_DR1);
}
}  // namespace

PictureBufferPool::~PictureBufferPool() { Release(); }  // no decoder is left to ask

void PictureBufferPool::Serve(AVCodecContext* context) {
  context->opaque = this;
  context->get_buffer2 = GetBuffer;
}

int PictureBufferPool::GetBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
  auto* self = static_cast<PictureBufferPool*>(context->opaque);
  const auto format = static_cast<AVPixelFormat>(frame->format);
  if (context->codec_type != AVMEDIA_TYPE_VIDEO || !Poolable(context, format))
    return avcodec_default_get_buffer2(context, frame, flags);
  return self->Fill(context, frame);
}

int PictureBufferPool::Fill(AVCodecContext* context, AVFrame* frame) {
  const auto format = static_cast<AVPixelFormat>(frame->format);
  std::array<AVBufferPool*, 4> planes{};
  std::array<int, 4> linesize{};
  {
    platform::MutexLock lock(mutex_);
    if (!Shape(context, format, frame->width, frame->height)) return AVERROR(ENOMEM);
    planes = planes_;
    linesize = linesize_;
  }
  for (int i = 0; i < 4 && planes[static_cast<std::size_t>(i)]; ++i) {
    frame->buf[i] = av_buffer_pool_get(planes[static_cast<std::size_t>(i)]);
    if (!frame->buf[i]) {
      for (int j = 0; j < i; ++j) av_buffer_unref(&frame->buf[j]);
      return AVERROR(ENOMEM);
    }
    frame->data[i] = frame->buf[i]->data;
    frame->linesize[i] = linesize[static_cast<std::size_t>(i)];
  }
  frame->extended_data = frame->data;
  return 0;
}

bool PictureBufferPool::Shape(AVCodecContext* context, AVPixelFormat format, int width, int height) {
  if (format == format_ && width == width_ && height == height_) return true;
  Release();
  // As the decoders' own pools lay out a picture: dimensions the codec can write past the
  // picture, and line sizes that suit every plane's alignment.
  int w = width, h = height;
  int lineAlign[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(context, &w, &h, lineAlign);
  int lines[4] = {};
  for (;;) {
    if (av_image_fill_linesizes(lines, format, w) < 0) return false;
    bool unaligned = false;
    for (int i = 0; i < 4; ++i) unaligned |= lines[i] % std::max(lineAlign[i], kAlignment) != 0;
    if (!unaligned) break;
    w += w & ~(w - 1);
  }
  ptrdiff_t strides[4] = {lines[0], lines[1], lines[2], lines[3]};
  size_t sizes[4] = {};
  if (av_image_fill_plane_sizes(sizes, format, h, strides) < 0) return false;
  for (int i = 0; i < 4 && sizes[i] > 0; ++i) {
    planes_[static_cast<std::size_t>(i)] = av_buffer_pool_init(sizes[i] + kPlaneSlack, av_buffer_alloc);
    if (!planes_[static_cast<std::size_t>(i)]) {
      Release();
      return false;
    }
    linesize_[static_cast<std::size_t>(i)] = lines[i];
  }
  format_ = format;
  width_ = width;
  height_ = height;
  return true;
}

void PictureBufferPool::Release() {
  for (AVBufferPool*& pool : planes_) av_buffer_pool_uninit(&pool);
  linesize_ = {};
  format_ = AV_PIX_FMT_NONE;
  width_ = height_ = 0;
}
