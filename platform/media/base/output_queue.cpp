#include "platform/media/base/output_queue.h"

#include <algorithm>
#include <chrono>
#include <utility>

COutputQueue::COutputQueue(IPin* peer, IMemInputPin* input, std::size_t highWater, std::size_t lowWater,
                           std::size_t mostHighWater)
    : peer_(peer),
      input_(input),
      mostHighWater_(std::max({mostHighWater, highWater, std::size_t{1}})),
      highWater_(std::max(highWater, std::size_t{1})),
      lowWater_(std::min(lowWater, highWater_ - 1)),
      thread_([this] { ThreadMain(); }) {}

COutputQueue::~COutputQueue() {
  {
    platform::MutexLock lock(mutex_);
    quit_ = true;
    active_ = false;
    DropLocked();
  }
  work_.notify_all();
  room_.notify_all();
  thread_.join();
}

void COutputQueue::Activate() {
  platform::MutexLock lock(mutex_);
  ++run_;
  active_ = true;
  held_ = false;
  flushing_ = false;
  failure_ = S_OK;
}

void COutputQueue::SetHeld(bool held) {
  {
    platform::MutexLock lock(mutex_);
    held_ = held;
  }
  room_.notify_all();
}

void COutputQueue::Deactivate() {
  platform::MutexLock lock(mutex_);
  ++run_;
  active_ = false;
  DropLocked();
  room_.notify_all();
  // Once the pin is inactive, the thread is out of the downstream filters (stopped before
  // this one, so they refuse at once): the graph may then take them apart.
  if (std::this_thread::get_id() != thread_.get_id()) lock.Wait(idle_, [&]() REQUIRES(mutex_) { return !delivering_; });
}

HRESULT COutputQueue::Receive(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  return Push(Item{Item::Kind::Sample, ComPtr<IMediaSample>(sample)}, true);
}

HRESULT COutputQueue::EndOfStream() { return Push(Item{Item::Kind::EndOfStream, {}}, false); }

HRESULT COutputQueue::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return Push(Item{Item::Kind::NewSegment, {}, start, stop, rate}, false);
}

HRESULT COutputQueue::Push(Item item, bool waitForRoom) {
  platform::MutexLock lock(mutex_);
  auto refused = [&]() REQUIRES(mutex_) -> HRESULT {
    if (!active_) return VFW_E_WRONG_STATE;
    if (flushing_) return S_FALSE;
    return failure_;
  };
  if (HRESULT hr = refused(); hr != S_OK) return hr;
  if (waitForRoom) {
    // Full: wait until drained to the low mark. Held: downstream keeps the sample it shows,
    // and the next waits until it is taken.
    const bool full = items_.size() >= highWater_;
    if (full && !held_) startedUp_ = true;
    lock.Wait(room_, [&]() REQUIRES(mutex_) {
      if (refused() != S_OK) return true;
      if (held_) return items_.empty() && !delivering_;
      return !full || items_.size() <= lowWater_;
    });
    if (HRESULT hr = refused(); hr != S_OK) return hr;
    if (held_) {
      // Handed straight down: downstream keeps the sample it shows.
      delivering_ = true;
      awaitingNext_ = false;
      const unsigned run = run_;
      lock.Unlock();
      const HRESULT hr = input_->Receive(item.sample.Get());
      lock.Lock();
      return DeliveredNowLocked(run, hr);
    }
  }
  items_.push_back(std::move(item));
  lock.Unlock();
  work_.notify_one();
  return S_OK;
}

HRESULT COutputQueue::DeliveredNowLocked(unsigned run, HRESULT hr) {
  delivering_ = false;
  idle_.notify_all();
  room_.notify_all();
  // A refusal of a sample taken before a stop or flush says nothing about the run after it.
  if (run != run_ || !active_ || flushing_) return hr == S_OK ? S_OK : S_FALSE;
  return hr;
}

HRESULT COutputQueue::BeginFlush() {
  {
    platform::MutexLock lock(mutex_);
    ++run_;
    flushing_ = true;
    DropLocked();
  }
  room_.notify_all();
  return peer_->BeginFlush();
}

HRESULT COutputQueue::EndFlush() {
  {
    // A delivery taken before the flush began must be out of the downstream pin (which
    // refuses it while flushing) before the pin is told the flush is over.
    platform::MutexLock lock(mutex_);
    lock.Wait(idle_, [&]() REQUIRES(mutex_) { return !delivering_; });
  }
  const HRESULT hr = peer_->EndFlush();
  platform::MutexLock lock(mutex_);
  flushing_ = false;
  failure_ = S_OK;
  return hr;
}

std::size_t COutputQueue::Queued() const {
  platform::MutexLock lock(mutex_);
  return items_.size();
}

std::size_t COutputQueue::HighWater() const {
  platform::MutexLock lock(mutex_);
  return highWater_;
}

void COutputQueue::GrowLocked() {
  if (highWater_ >= mostHighWater_) return;
  highWater_ = std::min(highWater_ * 2, mostHighWater_);
  lowWater_ = std::min(std::max<std::size_t>(lowWater_ * 2, 1), highWater_ - 1);
}

void COutputQueue::DropLocked() {
  // Releasing a sample calls into its allocator or pool, never back into this queue.
  items_.clear();
}

void COutputQueue::ThreadMain() {
  platform::MutexLock lock(mutex_);
  for (;;) {
    // Downstream wants the next sample and the producer has not made it yet. That costs
    // nothing while it comes before its time (a late start catching up); it is behind when it
    // comes later than the duration of the sample downstream just took. Until the producer has
    // once filled the queue it is still starting (a decoder's first pictures make their
    // buffers and tables), and its first samples say nothing of its pace.
    const bool dry = awaitingNext_ && items_.empty();
    awaitingNext_ = false;
    const auto dryFrom = std::chrono::steady_clock::now();
    const unsigned dryRun = run_;
    lock.Wait(work_, [&]() REQUIRES(mutex_) { return quit_ || !items_.empty(); });
    if (quit_) return;
    if (dry && startedUp_ && dryRun == run_ && items_.front().kind == Item::Kind::Sample &&
        std::chrono::steady_clock::now() - dryFrom > lastDuration_)
      GrowLocked();
    Item item = std::move(items_.front());
    items_.pop_front();
    delivering_ = true;
    const unsigned run = run_;
    if (items_.size() <= lowWater_) room_.notify_all();
    lock.Unlock();
    HRESULT hr = S_OK;
    REFERENCE_TIME start = 0, stop = 0;
    bool timed = false;
    switch (item.kind) {
      case Item::Kind::Sample:
        timed = SUCCEEDED(item.sample->GetTime(&start, &stop));
        hr = input_->Receive(item.sample.Get());
        break;
      case Item::Kind::EndOfStream:
        peer_->EndOfStream();
        break;
      case Item::Kind::NewSegment:
        peer_->NewSegment(item.start, item.stop, item.rate);
        break;
    }
    item.sample.Reset();
    lock.Lock();
    delivering_ = false;
    awaitingNext_ = item.kind == Item::Kind::Sample && hr == S_OK && run == run_ && active_ && !flushing_;
    if (awaitingNext_) lastDuration_ = std::chrono::nanoseconds(timed && stop > start ? (stop - start) * 100 : 0);
    // A refusal of a sample taken before a stop or flush says nothing about the run after it.
    if (hr != S_OK && run == run_ && active_ && !flushing_ && failure_ == S_OK) {
      // Downstream refused: the producer hears it on its next sample; the rest is dropped.
      failure_ = hr;
      DropLocked();
      room_.notify_all();
    }
    idle_.notify_all();
    if (held_) room_.notify_all();  // a held producer waits for the sample to be taken
  }
}
