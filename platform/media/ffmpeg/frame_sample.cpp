/*
 * Wraps decoded FFmpeg frames as media samples without copying pixels, and recycles the wrappers.
 * CFrameSamplePool::Take reuses a free sample or makes one, has it reference the frame's buffers,
 * and hands it out with one reference and a strong reference to the pool. When the last reference
 * is released, the sample drops the frame's buffers and Return puts it back on the pool's free
 * list. The pool's weak pointer to itself is how each handed-out sample gets that strong
 * reference.
 */
#include "platform/media/ffmpeg/frame_sample.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include "platform/media/ffmpeg/pixel_convert.h"

class CFrameSample final : public IMediaSample, public IDecodedFrame {
 public:
  CFrameSample() : frame_(av_frame_alloc()) {}
  ~CFrameSample() { av_frame_free(&frame_); }
  CFrameSample(const CFrameSample&) = delete;
  CFrameSample& operator=(const CFrameSample&) = delete;

  // The length is the tightly packed size (alignment 1), not the decoder's padded strides; an
  // error from the size call leaves 0. All flags are cleared so a reused sample carries nothing
  // from its previous picture.
  bool Hold(const AVFrame* frame) {
    if (!frame_ || av_frame_ref(frame_, frame) < 0) return false;
    length_ = av_image_get_buffer_size(static_cast<AVPixelFormat>(frame->format), frame->width, frame->height, 1);
    if (length_ < 0) length_ = 0;
    timeValid_ = stopValid_ = sync_ = preroll_ = discontinuity_ = false;
    return true;
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceFor<IMediaSample, IDecodedFrame>(this, iid, out, IID_IMediaSample, IID_IDecodedFrame);
  }
  ULONG AddRef() override { return refs_.Increment(); }
  // At zero, Return either keeps or deletes this object, so nothing after it may touch a member;
  // `left` is a local copy.
  ULONG Release() override {
    const ULONG left = refs_.Decrement();
    if (left == 0) {
      av_frame_unref(frame_);
      CFrameSamplePool::Return(this);
    }
    return left;
  }

  const AVFrame* Frame() override { return frame_; }

  HRESULT GetPointer(BYTE** buffer) override {
    if (!buffer) return E_POINTER;
    *buffer = frame_->data[0];
    return S_OK;
  }
  LONG GetSize() override { return length_; }
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override {
    if (!start || !stop) return E_POINTER;
    if (!timeValid_) return E_FAIL;
    *start = start_;
    *stop = stopValid_ ? stop_ : start_ + 1;
    return S_OK;
  }
  HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) override {
    timeValid_ = start != nullptr;
    stopValid_ = start != nullptr && stop != nullptr;
    if (start) start_ = *start;
    if (stop) stop_ = *stop;
    return S_OK;
  }
  HRESULT IsSyncPoint() override { return sync_ ? S_OK : S_FALSE; }
  HRESULT SetSyncPoint(BOOL sync) override {
    sync_ = sync != FALSE;
    return S_OK;
  }
  HRESULT IsPreroll() override { return preroll_ ? S_OK : S_FALSE; }
  HRESULT SetPreroll(BOOL preroll) override {
    preroll_ = preroll != FALSE;
    return S_OK;
  }
  HRESULT IsDiscontinuity() override { return discontinuity_ ? S_OK : S_FALSE; }
  HRESULT SetDiscontinuity(BOOL discontinuity) override {
    discontinuity_ = discontinuity != FALSE;
    return S_OK;
  }
  // A decoded picture's time is when it is shown.
  HRESULT IsShowingTime() override { return S_OK; }
  HRESULT SetShowingTime(BOOL showing) override { return showing ? S_OK : E_INVALIDARG; }
  LONG GetActualDataLength() override { return length_; }
  // The pixels belong to the decoder: the length is fixed by the frame.
  HRESULT SetActualDataLength(LONG length) override { return length == length_ ? S_OK : E_INVALIDARG; }

  // An outstanding sample keeps its pool; a free one is owned by it.
  void Revive(std::shared_ptr<CFrameSamplePool> pool) {
    pool_ = std::move(pool);
    // The count is 0 both for a new sample and for one that came back through Release, so this
    // makes it 1, the reference Take hands out.
    refs_.Increment();
  }
  std::shared_ptr<CFrameSamplePool> TakePool() { return std::move(pool_); }

 private:
  std::shared_ptr<CFrameSamplePool> pool_;
  AVFrame* frame_;
  RefCount refs_{0};
  LONG length_ = 0;
  REFERENCE_TIME start_ = 0, stop_ = 0;
  bool timeValid_ = false, stopValid_ = false, sync_ = false, preroll_ = false, discontinuity_ = false;
};

CMediaType MakeDecodedFrameType(int width, int height, REFERENCE_TIME timePerFrame) {
  CMediaType mt = MakePlanarType(width, height, timePerFrame);
  mt.subtype = MEDIASUBTYPE_DecodedFrame;
  return mt;
}

std::shared_ptr<CFrameSamplePool> CFrameSamplePool::Create() {
  std::shared_ptr<CFrameSamplePool> pool(new CFrameSamplePool());
  // A weak pointer, so the pool does not keep itself alive.
  pool->self_ = pool;
  return pool;
}

ComPtr<IMediaSample> CFrameSamplePool::Take(const AVFrame* frame) {
  std::unique_ptr<CFrameSample> sample;
  {
    // Only the list is locked; allocating and referencing the frame happen outside the lock.
    platform::MutexLock lock(mutex_);
    if (!free_.empty()) {
      sample = std::move(free_.back());
      free_.pop_back();
    }
  }
  if (!sample) sample = std::make_unique<CFrameSample>();
  // On failure the sample is deleted here instead of going back to the pool.
  if (!sample->Hold(frame)) return {};
  sample->Revive(self_.lock());
  return ComPtr<IMediaSample>::Attach(sample.release());
}

void CFrameSamplePool::Return(CFrameSample* sample) {
  // The sample may hold the pool's last reference: keep it until the lock is released.
  const std::shared_ptr<CFrameSamplePool> pool = sample->TakePool();
  std::unique_ptr<CFrameSample> owned(sample);
  platform::MutexLock lock(pool->mutex_);
  // Beyond 16 free samples, `owned` deletes the sample on return. Locals are destroyed in reverse
  // order: lock first, then the sample, then the pool.
  if (pool->free_.size() < 16) pool->free_.push_back(std::move(owned));
}
