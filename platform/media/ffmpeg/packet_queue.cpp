#include "platform/media/ffmpeg/packet_queue.h"

void PacketQueue::Push(AVPacket* packet) {
  {
    std::lock_guard lock(mutex_);
    packets_.push_back(packet);
  }
  cv_.notify_all();
}

AVPacket* PacketQueue::Pop() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return aborted_ || ended_ || !packets_.empty(); });
  if (aborted_ || packets_.empty()) return nullptr;
  AVPacket* p = packets_.front();
  packets_.pop_front();
  const std::size_t left = packets_.size();
  lock.unlock();
  if (onTaken) onTaken(left);
  return p;
}

void PacketQueue::SetEnded() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  cv_.notify_all();
}

void PacketQueue::Abort() {
  {
    std::lock_guard lock(mutex_);
    aborted_ = true;
  }
  cv_.notify_all();
}

void PacketQueue::Clear() {
  std::lock_guard lock(mutex_);
  for (AVPacket* p : packets_) av_packet_free(&p);
  packets_.clear();
  ended_ = false;
  aborted_ = false;
}

std::size_t PacketQueue::Size() const {
  std::lock_guard lock(mutex_);
  return packets_.size();
}

bool PacketQueue::Ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

bool PacketQueue::Aborted() const {
  std::lock_guard lock(mutex_);
  return aborted_;
}
