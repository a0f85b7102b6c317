// Samples and a pooling allocator.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/mutex.h"
#include "platform/media/core/interfaces.h"

class CMemAllocator;

// A buffer with start/stop times in 100 ns units. Returns itself to its allocator at count 0.
class CMediaSample final : public IMediaSample {
 public:
  CMediaSample(CMemAllocator* allocator, LONG size);
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetPointer(BYTE** buffer) override;
  LONG GetSize() override { return size_; }
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
  HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) override;
  HRESULT IsSyncPoint() override { return sync_ ? S_OK : S_FALSE; }
  HRESULT SetSyncPoint(BOOL sync) override;
  HRESULT IsPreroll() override { return preroll_ ? S_OK : S_FALSE; }
  HRESULT SetPreroll(BOOL preroll) override;
  HRESULT IsDiscontinuity() override { return discontinuity_ ? S_OK : S_FALSE; }
  HRESULT SetDiscontinuity(BOOL discontinuity) override;
  HRESULT IsShowingTime() override { return showingTime_ ? S_OK : S_FALSE; }
  HRESULT SetShowingTime(BOOL showing) override;
  LONG GetActualDataLength() override { return actual_; }
  HRESULT SetActualDataLength(LONG length) override;

 private:
  friend class CMemAllocator;
  void ResetProperties();

  // The sample holds no reference of its own here; GetBuffer takes one on the allocator for each
  // sample it hands out.
  CMemAllocator* allocator_;
  // Starts at 0; GetBuffer's AddRef brings it to 1, so reaching 0 again means no one holds the
  // sample.
  RefCount refs_{0};
  std::unique_ptr<BYTE[]> buffer_;
  // The size asked for at creation; Return compares it with the allocator's current size.
  LONG size_;
  LONG actual_ = 0;
  // When false, GetTime fails with E_FAIL.
  bool timeValid_ = false;
  // When false, GetTime reports a stop of start plus one.
  bool stopValid_ = false;
  REFERENCE_TIME start_ = 0;
  REFERENCE_TIME stop_ = 0;
  bool sync_ = false;
  bool preroll_ = false;
  bool discontinuity_ = false;
  bool showingTime_ = false;
};

// Hands out samples of at least the agreed size and takes them back for reuse.
// Outstanding samples keep the allocator alive.
class CMemAllocator final : public IMemAllocator {
 public:
  static ComPtr<CMemAllocator> Create();
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refs_.Increment(); }
  ULONG Release() override;

  HRESULT SetProperties(LONG count, LONG bufferSize) override;
  HRESULT Commit() override;
  HRESULT Decommit() override;
  HRESULT GetBuffer(IMediaSample** sample) override;
  LONG BufferSize() const;

 private:
  friend class CMediaSample;
  // Created only through Create and destroyed only by Release at a count of zero.
  CMemAllocator() = default;
  ~CMemAllocator() = default;
  // Called from CMediaSample::Release when a sample's count reaches zero.
  void Return(CMediaSample* sample);

  RefCount refs_{0};
  mutable platform::Mutex mutex_;
  std::condition_variable cv_;
  // Owns the pooled samples; Return keeps no more than 8.
  std::vector<std::unique_ptr<CMediaSample>> free_ GUARDED_BY(mutex_);
  LONG count_ GUARDED_BY(mutex_) = 0;  // 0: no limit
  LONG size_ GUARDED_BY(mutex_) = 0;
  // Samples handed out and not yet returned; GetBuffer waits while this reaches a nonzero count_.
  LONG outstanding_ GUARDED_BY(mutex_) = 0;
  // GetBuffer fails with VFW_E_NOT_COMMITTED while false, even after waiting.
  bool committed_ GUARDED_BY(mutex_) = false;
};
