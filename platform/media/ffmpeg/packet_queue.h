// A queue of demultiplexed packets between the reading thread and one pin's delivery thread.
#pragma once

extern "C" {
#include <libavcodec/packet.h>
}

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/base/mutex.h"

class PacketQueue {
 public:
  // Called (without the queue's lock) after a packet was taken, with the packets left, so a
  // waiting producer can go on.
  std::function<void(std::size_t left)> onTaken;
  ~PacketQueue() { Clear(); }
  void Push(AVPacket* packet);  // takes ownership
  // Waits for a packet; null at the end of the stream or when aborted.
  AVPacket* Pop();
  void SetEnded();
  void Abort();
  void Clear();  // drops packets, clears end and abort
  std::size_t Size() const;
  bool Ended() const;
  bool Aborted() const;

 private:
  mutable platform::Mutex mutex_;
  std::condition_variable cv_;
  std::deque<AVPacket*> packets_ GUARDED_BY(mutex_);
  bool ended_ GUARDED_BY(mutex_) = false;
  bool aborted_ GUARDED_BY(mutex_) = false;
};
