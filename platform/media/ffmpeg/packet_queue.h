// A queue of demultiplexed packets between the reading thread and one pin's delivery thread.
// A seek starts a new generation: what was queued is dropped, and the delivery thread learns
// of it even while it waits.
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
  struct Taken {
    AVPacket* packet = nullptr;  // owned by the taker; null with `ended`, `aborted` or a new generation only
    unsigned generation = 0;     // of the queue when taken
    bool ended = false;          // the stream of this generation has ended (once per generation)
    bool aborted = false;
  };
  // Called (without the queue's lock) after a packet was taken, with the packets left, so a
  // waiting producer can go on.
  std::function<void(std::size_t left)> onTaken;
  ~PacketQueue() { Clear(); }
  void Push(AVPacket* packet);  // takes ownership
  // Pushes only while the queue is still of `generation`; else frees the packet and is false.
  bool PushIf(AVPacket* packet, unsigned generation);
  // Waits for a packet, the end of the stream (told once), an abort, or a generation other
  // than `seen`.
  Taken Pop(unsigned seen);
  unsigned Generation() const;
  void SetEnded();
  void SetEndedIf(unsigned generation);
  void Abort();
  void Clear();  // drops packets, clears end and abort
  // Drops packets and clears the end for a new generation (a seek); an abort stays.
  void NewGeneration();
  std::size_t Size() const;
  bool Ended() const;
  bool Aborted() const;

 private:
  void DropLocked() REQUIRES(mutex_);

  mutable platform::Mutex mutex_;
  std::condition_variable cv_;
  std::deque<AVPacket*> packets_ GUARDED_BY(mutex_);
  unsigned generation_ GUARDED_BY(mutex_) = 0;
  bool ended_ GUARDED_BY(mutex_) = false;
  bool endTaken_ GUARDED_BY(mutex_) = false;
  bool aborted_ GUARDED_BY(mutex_) = false;
};
