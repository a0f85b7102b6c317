/*
 * Hands packets from a producer to one consumer under one mutex, waking waiters through one
 * condition variable. A generation counter ties each push, end and take to a seek: NewGeneration
 * drops the queued packets and the end, and both PushIf and SetEndedIf do nothing for an older
 * generation.
 */
#include "platform/media/ffmpeg/packet_queue.h"

void PacketQueue::Push(AVPacket* packet) {
  {
    platform::MutexLock lock(mutex_);
    packets_.push_back(packet);
  }
  // The notification comes after the lock is released, so a woken consumer does not block on it at
  // once.
  cv_.notify_all();
}

bool PacketQueue::PushIf(AVPacket* packet, unsigned generation) {
  {
    platform::MutexLock lock(mutex_);
    if (generation_ != generation) {
      lock.Unlock();
      // A packet for an older generation is freed outside the lock.
      av_packet_free(&packet);
      return false;
    }
    packets_.push_back(packet);
  }
  cv_.notify_all();
  return true;
}

PacketQueue::Taken PacketQueue::Pop(unsigned seen) {
  platform::MutexLock lock(mutex_);
  lock.Wait(cv_, [&]() REQUIRES(mutex_) {
    return aborted_ || (ended_ && !endTaken_) || !packets_.empty() || generation_ != seen;
  });
  Taken taken;
  taken.generation = generation_;
  if (aborted_) {
    taken.aborted = true;
    return taken;
  }
  // Woken with nothing queued, the take reports either the end, once per generation, or only a new
  // generation. Queued packets are taken before the end is reported.
  if (packets_.empty()) {
    taken.ended = ended_ && !endTaken_;
    endTaken_ = endTaken_ || taken.ended;
    return taken;
  }
  taken.packet = packets_.front();
  packets_.pop_front();
  const std::size_t left = packets_.size();
  lock.Unlock();
  if (onTaken) onTaken(left);
  return taken;
}

unsigned PacketQueue::Generation() const {
  platform::MutexLock lock(mutex_);
  return generation_;
}

void PacketQueue::SetEnded() {
  {
    platform::MutexLock lock(mutex_);
    ended_ = true;
  }
  cv_.notify_all();
}

void PacketQueue::SetEndedIf(unsigned generation) {
  {
    platform::MutexLock lock(mutex_);
    if (generation_ != generation) return;
    ended_ = true;
  }
  cv_.notify_all();
}

void PacketQueue::Abort() {
  {
    platform::MutexLock lock(mutex_);
    aborted_ = true;
  }
  cv_.notify_all();
}

void PacketQueue::DropLocked() {
  for (AVPacket* p : packets_) av_packet_free(&p);
  packets_.clear();
  ended_ = false;
  endTaken_ = false;
}

void PacketQueue::Clear() {
  platform::MutexLock lock(mutex_);
  DropLocked();
  aborted_ = false;
}

void PacketQueue::NewGeneration() {
  {
    platform::MutexLock lock(mutex_);
    DropLocked();
    ++generation_;
  }
  cv_.notify_all();
}

std::size_t PacketQueue::Size() const {
  platform::MutexLock lock(mutex_);
  return packets_.size();
}

bool PacketQueue::Ended() const {
  platform::MutexLock lock(mutex_);
  return ended_;
}

bool PacketQueue::Aborted() const {
  platform::MutexLock lock(mutex_);
  return aborted_;
}
