// Picture buffers for a video stream's decoder contexts, shared between them: the threaded
// context that decodes a seek's lead-in takes the buffers the playing context has given back,
// instead of making (and clearing) its own at its first seek. The buffers are not cleared:
// a decoder writes every byte of a picture it hands out.
//
// A pool may make pictures ahead: once it learns their shape (the first picture asked for),
// it makes them in the background with every page mapped in, so that a seek soon after
// opening (when only the opening pictures were made) finds them ready instead of waiting for
// fresh memory to be faulted in while it decodes. Pictures made on demand are mapped in
// whole too, before the decoder writes them (see platform/base/page_prefault.h).
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <array>
#include <cstddef>
#include <future>
#include <vector>

#include "platform/base/mutex.h"

struct AVBufferPool;
struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;

class PictureBufferPool {
 public:
  // `ahead`: pictures made in the background once their shape is known, beyond the decoder's
  // reference pictures (0: none).
  explicit PictureBufferPool(int ahead = 0);
  ~PictureBufferPool();
  PictureBufferPool(const PictureBufferPool&) = delete;
  PictureBufferPool& operator=(const PictureBufferPool&) = delete;

  // Makes the context take its pictures from this pool (before the context is opened). The
  // pool outlives the context; pictures still held elsewhere keep their buffers.
  void Serve(AVCodecContext* context);
  // Makes `more` pictures than the pool has made, holds ready or is making, in the
  // background, once their shape is known (before, it does nothing).
  void MakeMore(int more);
  // Waits until the pictures made ahead are in the pool (at once when none are being made).
  void WaitForAhead();
  // Pictures made ahead that no decoder has taken yet.
  int ReadyPictures();

 private:
  static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);
  int Fill(AVCodecContext* context, AVFrame* frame);
  // Makes the planes' pools for pictures of this shape, unless they are made already.
  bool Shape(AVCodecContext* context, AVPixelFormat format, int width, int height) REQUIRES(mutex_);
  void Release() REQUIRES(mutex_);
  // Wants `more` pictures than are made or being made; starts making them unless a thread is
  // making pictures already (it goes on to the new count).
  void Want(int more, const std::array<std::size_t, 4>& sizes);
  // Makes pictures of the shape numbered `shape` (planes of `sizes`) until the pool has made
  // or holds ready as many as wanted, touching every page; stops when the shape changes.
  void MakeAhead(std::array<std::size_t, 4> sizes, unsigned shape);
  // The planes' pools make their buffers here: from the pictures made ahead while they last.
  static AVBufferRef* MakeBuffer(void* plane, std::size_t size);

  struct PlaneSource {
    PictureBufferPool* pool;
    std::size_t index;
  };
  const int ahead_;
  std::array<PlaneSource, 4> planeSources_{};  // what the planes' pools are told
  std::array<std::size_t, 4> planeSizes_ GUARDED_BY(mutex_){};
  platform::Mutex readyMutex_;  // innermost: no pool is asked while it is held
  // Guarded by readyMutex_: the current shape's number, the pictures its pools made (first
  // planes), how many are wanted and the planes made ahead, not yet given to a pool.
  unsigned shape_ GUARDED_BY(readyMutex_) = 0;
  int madePictures_ GUARDED_BY(readyMutex_) = 0;
  int target_ GUARDED_BY(readyMutex_) = 0;  // pictures wanted, made or ready
  bool making_ GUARDED_BY(readyMutex_) = false;  // a thread is making them
  std::array<std::vector<AVBufferRef*>, 4> ready_ GUARDED_BY(readyMutex_);
  std::shared_future<void> makingAhead_ GUARDED_BY(mutex_);  // started by the first picture asked for

  platform::Mutex mutex_;  // the decoders' threads ask at the same time
  // Guarded by mutex_: the pictures' shape and the planes' pools made for it.
  AVPixelFormat format_ GUARDED_BY(mutex_) = AV_PIX_FMT_NONE;
  int width_ GUARDED_BY(mutex_) = 0;
  int height_ GUARDED_BY(mutex_) = 0;
  std::array<int, 4> linesize_ GUARDED_BY(mutex_){};
  std::array<AVBufferPool*, 4> planes_ GUARDED_BY(mutex_){};
};
