#include "platform/media/ffmpeg/packet_queue.h"

void PacketQueue::Push(AVPacket* packet) {
  {
    platform::MutexLock lock(mutex_);
    packets_.push_back(packet);
  }
  cv_.notify_all();
}

AVPacket* PacketQueue::Pop() {
  platform::MutexLock lock(mutex_);
  lock.Wait(cv_, [this]() REQUIRES(mutex_) { return aborted_ || ended_ || !packets_.empty(); });
  if (aborted_ || packets_.empty()) return nullptr;
  AVPacket* p = packets_.front();
  packets_.pop_front();
  const std::size_t left = packets_.size();
  lock.Unlock();
  if (onTaken) onTaken(left);
  return p;
}

void PacketQueue::SetEnded() {
  {
    platform::MutexLock lock(mutex_);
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

void PacketQueue::Clear() {
  platform::MutexLock lock(mutex_);
  for (AVPacket* p : packets_) av_packet_free(&p);
  packets_.clear();
  ended_ = false;
  aborted_ = false;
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
