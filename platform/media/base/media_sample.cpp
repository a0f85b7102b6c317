/*
 * Pools fixed-size sample buffers. GetBuffer reuses a free sample or makes one, clears its
 * properties, and takes a reference on both the sample and the allocator. When a sample's count
 * falls to zero, Release hands it to Return, which keeps it for reuse or deletes it and drops the
 * allocator reference. Commit must come before GetBuffer; Decommit empties the pool and wakes
 * waiting callers, who then get VFW_E_NOT_COMMITTED.
 */
#include "platform/media/base/media_sample.h"

CMediaSample::CMediaSample(CMemAllocator* allocator, LONG size)
    : allocator_(allocator), buffer_(new BYTE[size > 0 ? size : 1]), size_(size) {}

HRESULT CMediaSample::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IMediaSample>(this, iid, out, IID_IMediaSample);
}

ULONG CMediaSample::AddRef() { return refs_.Increment(); }

ULONG CMediaSample::Release() {
  const ULONG left = refs_.Decrement();
  // At zero the sample is not deleted here: the allocator decides whether to keep it.
  if (left == 0) allocator_->Return(this);
  return left;
}

HRESULT CMediaSample::GetPointer(BYTE** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = buffer_.get();
  return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  if (!start || !stop) return E_POINTER;
  if (!timeValid_) return E_FAIL;
  *start = start_;
  *stop = stopValid_ ? stop_ : start_ + 1;
  return S_OK;
}

HRESULT CMediaSample::SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) {
  // A null start marks both times invalid, even though a given stop is still stored.
  timeValid_ = start != nullptr;
  stopValid_ = start != nullptr && stop != nullptr;
  if (start) start_ = *start;
  if (stop) stop_ = *stop;
  return S_OK;
}

HRESULT CMediaSample::SetSyncPoint(BOOL sync) {
  sync_ = sync != FALSE;
  return S_OK;
}

HRESULT CMediaSample::SetPreroll(BOOL preroll) {
  preroll_ = preroll != FALSE;
  return S_OK;
}

HRESULT CMediaSample::SetDiscontinuity(BOOL discontinuity) {
  discontinuity_ = discontinuity != FALSE;
  return S_OK;
}

HRESULT CMediaSample::SetShowingTime(BOOL showing) {
  showingTime_ = showing != FALSE;
  return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(LONG length) {
  // Lengths from 0 to size_ inclusive are accepted.
  if (length < 0 || length > size_) return E_INVALIDARG;
  actual_ = length;
  return S_OK;
}

void CMediaSample::ResetProperties() {
  actual_ = 0;
  timeValid_ = stopValid_ = false;
  sync_ = preroll_ = discontinuity_ = showingTime_ = false;
}

ComPtr<CMemAllocator> CMemAllocator::Create() { return ComPtr<CMemAllocator>(new CMemAllocator()); }

HRESULT CMemAllocator::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IMemAllocator>(this, iid, out, IID_IMemAllocator);
}

ULONG CMemAllocator::Release() {
  const ULONG left = refs_.Decrement();
  if (left == 0) delete this;
  return left;
}

HRESULT CMemAllocator::SetProperties(LONG count, LONG bufferSize) {
  if (count < 0 || bufferSize < 0) return E_INVALIDARG;
  platform::MutexLock lock(mutex_);
  count_ = count;
  // A new size discards the pooled samples, which have the old one.
  if (bufferSize != size_) free_.clear();
  size_ = bufferSize;
  return S_OK;
}

LONG CMemAllocator::BufferSize() const {
  platform::MutexLock lock(mutex_);
  return size_;
}

HRESULT CMemAllocator::Commit() {
  platform::MutexLock lock(mutex_);
  committed_ = true;
  return S_OK;
}

HRESULT CMemAllocator::Decommit() {
  {
    platform::MutexLock lock(mutex_);
    committed_ = false;
    free_.clear();
  }
  cv_.notify_all();
  return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample) {
  if (!sample) return E_POINTER;
  *sample = nullptr;
  platform::MutexLock lock(mutex_);
  // Blocks only while committed, with a limit, and all count_ samples out: with count 4 and 4
  // outstanding it waits for a Return.
  lock.Wait(cv_, [this]() REQUIRES(mutex_) { return !committed_ || count_ == 0 || outstanding_ < count_; });
  if (!committed_) return VFW_E_NOT_COMMITTED;
  std::unique_ptr<CMediaSample> s;
  if (!free_.empty()) {
    s = std::move(free_.back());
    free_.pop_back();
  } else {
    s = std::make_unique<CMediaSample>(this, size_);
  }
  ++outstanding_;
  lock.Unlock();
  // The reference is dropped in Return, so the allocator outlives every sample it handed out.
  AddRef();  // an outstanding sample keeps its allocator
  s->ResetProperties();
  // References start at 0, so this first one brings the count to 1.
  s->AddRef();
  *sample = s.release();
  return S_OK;
}

void CMemAllocator::Return(CMediaSample* sample) {
  {
    platform::MutexLock lock(mutex_);
    --outstanding_;
    // At most 8 free samples are kept; those returned after Decommit or with a different size are
    // deleted.
    if (committed_ && sample->size_ == size_ && free_.size() < 8)
      free_.emplace_back(sample);
    else
      delete sample;
  }
  // Wakes one GetBuffer waiting for a sample to come back.
  cv_.notify_one();
  // Comes after the lock's scope, because this may delete the allocator and with it the mutex.
  Release();
}
