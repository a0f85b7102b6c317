// Picture buffers for a video stream's decoder contexts, shared between them: the threaded
// context that decodes a seek's lead-in takes the buffers the playing context has given back,
// instead of making (and clearing) its own at its first seek. The buffers are not cleared:
// a decoder writes every byte of a picture it hands out.
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <array>
#include <cstddef>

#include "platform/base/mutex.h"

struct AVBufferPool;
struct AVCodecContext;
struct AVFrame;

class PictureBufferPool {
 public:
  PictureBufferPool() = default;
  ~PictureBufferPool();
  PictureBufferPool(const PictureBufferPool&) = delete;
  PictureBufferPool& operator=(const PictureBufferPool&) = delete;

  // Makes the context take its pictures from this pool (before the context is opened). The
  // pool outlives the context; pictures still held elsewhere keep their buffers.
  void Serve(AVCodecContext* context);

 private:
  static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);
  int Fill(AVCodecContext* context, AVFrame* frame);
  // Makes the planes' pools for pictures of this shape, unless they are made already.
  bool Shape(AVCodecContext* context, AVPixelFormat format, int width, int height) REQUIRES(mutex_);
  void Release() REQUIRES(mutex_);

  platform::Mutex mutex_;  // the decoders' threads ask at the same time
  // Guarded by mutex_: the pictures' shape and the planes' pools made for it.
  AVPixelFormat format_ GUARDED_BY(mutex_) = AV_PIX_FMT_NONE;
  int width_ GUARDED_BY(mutex_) = 0;
  int height_ GUARDED_BY(mutex_) = 0;
  std::array<int, 4> linesize_ GUARDED_BY(mutex_){};
  std::array<AVBufferPool*, 4> planes_ GUARDED_BY(mutex_){};
};
