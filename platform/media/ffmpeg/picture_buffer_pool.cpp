/*
 * Hands FFmpeg video decoders their picture planes from per-plane AVBufferPools that several
 * decoder contexts share, and can fill those pools ahead of time on a background thread. Serve
 * installs GetBuffer as a context's get_buffer2. For each picture, Fill sets the shape under
 * mutex_ (Shape rebuilds the pools when the format or size changes) and pulls one buffer per
 * plane. A pool that runs dry calls MakeBuffer, which first takes planes that MakeAhead prepared
 * in ready_, and otherwise allocates and prefaults a fresh one. When both locks are held, mutex_
 * is taken before readyMutex_, and the shape_ number lets a running MakeAhead notice a Release and
 * stop.
 */
#include "platform/media/ffmpeg/picture_buffer_pool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/base/page_prefault.h"

namespace {
// The widest SIMD alignment FFmpeg's decoders use, and the slack they may read past a plane.
constexpr int kAlignment = 64;
// With 64-byte alignment this adds 16 + 63 = 79 bytes to every plane.
constexpr std::size_t kPlaneSlack = 16 + kAlignment - 1;
// Reference pictures a decoder holds when it does not tell (MPEG-1/2, MPEG-4 Part 2: two).
constexpr int kLeastReferences = 2;

// A new picture plane, mapped in whole before the decoder writes it (see page_prefault.h).
AVBufferRef* NewPlane(std::size_t size) {
  AVBufferRef* buffer = av_buffer_alloc(size);
  // A failed av_buffer_alloc returns null to the caller, and only a real buffer is prefaulted.
  if (buffer) platform::PrefaultPages(buffer->data, buffer->size);
  return buffer;
}

// Only software formats without a palette, from codecs declaring AV_CODEC_CAP_DR1 (they accept
// buffers from the caller), come from the pool; anything else goes to FFmpeg's default allocator.
bool Poolable(const AVCodecContext* context, AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  return descriptor && !(descriptor->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL)) &&
         (context->codec->capabilities & AV_CODEC_CAP_DR1);
}
}  // namespace

PictureBufferPool::PictureBufferPool(int ahead) : ahead_(ahead) {
  // Each plane pool's opaque points at its own entry here, so MakeBuffer recovers both the owning
  // pool and the plane index; the entries live as long as the object.
  for (std::size_t i = 0; i < planeSources_.size(); ++i) planeSources_[i] = {this, i};
}

PictureBufferPool::~PictureBufferPool() {
  {
    platform::MutexLock lock(mutex_);  // no decoder is left to ask
    Release();  // a thread making pictures stops at the one in hand
  }
  // Waits after unlocking, so the background thread has finished before the members it uses are
  // destroyed.
  WaitForAhead();
}

void PictureBufferPool::WaitForAhead() {
  std::shared_future<void> making;
  {
    platform::MutexLock lock(mutex_);
    making = makingAhead_;
  }
  // The future is copied under mutex_ and waited on outside it, so decoders calling Fill are not
  // blocked meanwhile.
  if (making.valid()) making.wait();
}

int PictureBufferPool::ReadyPictures() {
  platform::MutexLock lock(readyMutex_);
  // Counts first planes only: each complete ready picture has exactly one.
  return static_cast<int>(ready_[0].size());
}

void PictureBufferPool::MakeMore(int more) {
  std::array<std::size_t, 4> sizes{};
  {
    platform::MutexLock lock(mutex_);
    // Before any shape is known there are no plane sizes, so the request is dropped, not
    // remembered.
    if (format_ == AV_PIX_FMT_NONE) return;
    sizes = planeSizes_;
  }
  Want(more, sizes);
}

void PictureBufferPool::Want(int more, const std::array<std::size_t, 4>& sizes) {
  unsigned shape = 0;
  {
    platform::MutexLock lock(readyMutex_);
    // Beyond what is made, or being made.
    target_ = std::max(target_, madePictures_ + static_cast<int>(ready_[0].size())) + more;
    // A running MakeAhead rereads target_ on every loop, so it goes on to the larger count.
    if (making_) return;
    making_ = true;
    // The shape number is captured now so that the new thread stops if Release runs before or
    // while it works.
    shape = shape_;
  }
  platform::MutexLock lock(mutex_);
  try {
    // std::async throws std::system_error when no thread can be started; making_ is then cleared
    // so that a later Want can try again.
    makingAhead_ = std::async(std::launch::async, [this, sizes, shape] { MakeAhead(sizes, shape); }).share();
  } catch (const std::system_error&) {
    // No thread to spare: the decoders make their pictures as they go.
    platform::MutexLock readyLock(readyMutex_);
    making_ = false;
  }
}

void PictureBufferPool::Serve(AVCodecContext* context) {
  // GetBuffer finds the pool through opaque, so the pool must outlive the context.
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
  std::array<std::size_t, 4> sizes{};
  bool firstShape = false;
  {
    platform::MutexLock lock(mutex_);
    // True only for the picture that sets the very first shape while no background thread has been
    // started.
    firstShape = format_ == AV_PIX_FMT_NONE && !makingAhead_.valid();
    if (!Shape(context, format, frame->width, frame->height)) return AVERROR(ENOMEM);
    planes = planes_;
    linesize = linesize_;
    sizes = planeSizes_;
  }
  // Only the first shape: a stream that changes its pictures' size pays as it goes.
  if (firstShape && ahead_ > 0) Want(ahead_ + std::max(context->refs, kLeastReferences), sizes);
  // Planes are filled up to the first plane without a pool, which is as many planes as the format
  // has.
  for (int i = 0; i < 4 && planes[static_cast<std::size_t>(i)]; ++i) {
    frame->buf[i] = av_buffer_pool_get(planes[static_cast<std::size_t>(i)]);
    if (!frame->buf[i]) {
      // When a plane fails, the earlier ones are returned so the frame holds no partial picture.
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
  // A repeat of the current shape keeps the pools and their free buffers.
  if (format == format_ && width == width_ && height == height_) return true;
  // Any other shape drops the old pools and the ready planes first; frames still holding old
  // buffers give them back to the uninitialised old pools, which free them.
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
    const auto plane = static_cast<std::size_t>(i);
    // MakeAhead receives these same padded sizes, so its planes match what the pools ask for.
    planeSizes_[plane] = sizes[i] + kPlaneSlack;
    planes_[plane] = av_buffer_pool_init2(planeSizes_[plane], &planeSources_[plane], MakeBuffer, nullptr);
    if (!planes_[static_cast<std::size_t>(i)]) {
      // A failed pool init undoes the planes already made and leaves no shape set.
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

AVBufferRef* PictureBufferPool::MakeBuffer(void* opaque, std::size_t size) {
  const auto* plane = static_cast<const PlaneSource*>(opaque);
  PictureBufferPool* self = plane->pool;
  {
    platform::MutexLock lock(self->readyMutex_);
    // Counting on plane 0 gives one per picture. A ready picture moving into a pool raises made by
    // one and lowers ready by one, so the sum that target_ is measured against stays the same.
    if (plane->index == 0) ++self->madePictures_;
    auto& ready = self->ready_[plane->index];
    // Only a ready plane of exactly the requested size is handed over; otherwise one is made on
    // demand.
    if (!ready.empty() && ready.back()->size == size) {
      AVBufferRef* buffer = ready.back();
      ready.pop_back();
      return buffer;
    }
  }
  // Allocation happens after unlocking, so a slow prefault does not block MakeAhead or other
  // planes.
  return NewPlane(size);
}

void PictureBufferPool::MakeAhead(std::array<std::size_t, 4> sizes, unsigned shape) {
  for (;;) {
    {
      platform::MutexLock lock(readyMutex_);
      // making_ is cleared under the same lock that Want checks, so a request arriving now starts
      // a new thread instead of being lost.
      if (shape != shape_ || madePictures_ + static_cast<int>(ready_[0].size()) >= target_) {
        making_ = false;
        return;
      }
    }
    std::array<AVBufferRef*, 4> picture{};
    // Planes are allocated and prefaulted without the lock; a failed allocation leaves the
    // remaining entries null.
    for (std::size_t i = 0; i < sizes.size() && sizes[i] > 0; ++i)
      if (!(picture[i] = NewPlane(sizes[i]))) break;
    platform::MutexLock lock(readyMutex_);
    const bool complete = std::all_of(sizes.begin(), sizes.end(), [&, i = 0u](std::size_t size) mutable {
      return size == 0 || picture[i++] != nullptr;
    });
    // A shape change during allocation, or a missing plane, discards the whole picture because its
    // sizes may no longer match the pools.
    if (shape != shape_ || !complete) {
      for (AVBufferRef*& buffer : picture) av_buffer_unref(&buffer);
      making_ = false;
      return;
    }
    // All planes of a picture are pushed together, so the ready_ lists stay the same length.
    for (std::size_t i = 0; i < sizes.size() && sizes[i] > 0; ++i) ready_[i].push_back(picture[i]);
  }
}

void PictureBufferPool::Release() {
  for (AVBufferPool*& pool : planes_) av_buffer_pool_uninit(&pool);
  planeSizes_ = {};
  {
    platform::MutexLock lock(readyMutex_);
    // A new shape number tells a running MakeAhead that its sizes are stale.
    ++shape_;
    madePictures_ = target_ = 0;
    for (auto& ready : ready_)
      for (AVBufferRef*& buffer : ready) av_buffer_unref(&buffer);
    for (auto& ready : ready_) ready.clear();
  }
  linesize_ = {};
  format_ = AV_PIX_FMT_NONE;
  width_ = height_ = 0;
}
