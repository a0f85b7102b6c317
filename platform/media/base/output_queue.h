// Delivers an output pin's samples and stream markers to its downstream pin on a thread of
// its own, so that the filter can work ahead of a renderer that waits for each sample's time.
// The producer queues up to `highWater` samples; once the queue is full it waits until the
// thread has drained it to `lowWater`, so upstream work is done in bursts rather than one
// sample per wake-up. An adaptive queue starts small and doubles both marks (up to
// `mostHighWater`) whenever its downstream pin asked for the next sample before the producer
// had made it and the sample then came later than the duration of the one before (so later
// than its time): the producer fell behind, so more is decoded ahead from then on. Samples
// before the producer first filled the queue (its start) do not count.
// While held (the filter paused: the downstream renderer keeps the one sample it shows), the
// producer works no further ahead than that sample: the next one waits until the hold ends or
// downstream takes it (a frame step), and a sample that finds the queue empty and idle goes
// down at once on the producer's thread, without waking the queue's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/base/com.h"
#include "platform/base/mutex.h"
#include "platform/media/core/interfaces.h"

class COutputQueue {
 public:
  COutputQueue(IPin* peer, IMemInputPin* input, std::size_t highWater, std::size_t lowWater,
               std::size_t mostHighWater = 0);
  ~COutputQueue();
  COutputQueue(const COutputQueue&) = delete;
  COutputQueue& operator=(const COutputQueue&) = delete;

  // Streaming starts (pin active) and stops (pin inactive: queued items are dropped, a
  // waiting producer is released with VFW_E_WRONG_STATE, and Deactivate returns once the
  // thread is out of its delivery, so downstream must already refuse or let go).
  void Activate();
  void Deactivate();
  // Held while the filter is paused, not while it runs (activation does not hold).
  void SetHeld(bool held);

  // Queues a sample. S_FALSE while flushing, VFW_E_WRONG_STATE while inactive, or the
  // failure of an earlier delivery downstream (kept until the next flush or activation).
  HRESULT Receive(IMediaSample* sample);
  // Queued behind the samples before them.
  HRESULT EndOfStream();
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);
  // Passed downstream at once. BeginFlush drops what is queued and releases a waiting
  // producer; EndFlush waits until the thread is out of its last delivery.
  HRESULT BeginFlush();
  HRESULT EndFlush();

  std::size_t Queued() const;
  std::size_t HighWater() const;

 private:
  struct Item {
    enum class Kind { Sample, EndOfStream, NewSegment } kind;
    ComPtr<IMediaSample> sample;
    REFERENCE_TIME start = 0, stop = 0;
    double rate = 1.0;
  };
  HRESULT Push(Item item, bool waitForRoom);
  // Ends a delivery Push made on the calling thread (the queue empty and idle, the lock let go
  // meanwhile): the answer of a sample taken before a stop or flush says nothing of the run after.
  HRESULT DeliveredNowLocked(unsigned run, HRESULT hr) REQUIRES(mutex_);
  void DropLocked() REQUIRES(mutex_);
  void GrowLocked() REQUIRES(mutex_);
  void ThreadMain();

  ComPtr<IPin> peer_;
  ComPtr<IMemInputPin> input_;
  const std::size_t mostHighWater_;

  mutable platform::Mutex mutex_;
  std::condition_variable work_;  // the thread: items or quit
  std::condition_variable room_;  // a producer: drained to lowWater, or released
  std::condition_variable idle_;  // EndFlush: the thread left its delivery
  std::size_t highWater_ GUARDED_BY(mutex_);
  std::size_t lowWater_ GUARDED_BY(mutex_);
  std::deque<Item> items_ GUARDED_BY(mutex_);
  bool active_ GUARDED_BY(mutex_) = false;
  bool flushing_ GUARDED_BY(mutex_) = false;
  bool delivering_ GUARDED_BY(mutex_) = false;  // a sample or marker is on its way downstream
  bool held_ GUARDED_BY(mutex_) = false;
  bool quit_ GUARDED_BY(mutex_) = false;
  unsigned run_ GUARDED_BY(mutex_) = 0;  // changes on activation, deactivation and flush
  bool awaitingNext_ GUARDED_BY(mutex_) = false;  // a sample of this run went down and more are expected
  bool startedUp_ GUARDED_BY(mutex_) = false;     // the producer has once filled the queue
  std::chrono::nanoseconds lastDuration_ GUARDED_BY(mutex_){0};  // of the sample that went down last
  HRESULT failure_ GUARDED_BY(mutex_) = S_OK;
  std::thread thread_;
};
