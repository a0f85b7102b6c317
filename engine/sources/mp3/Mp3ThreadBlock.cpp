/*
 * A one-slot mailbox and status board shared by the player and the decode thread. A command is
 * refused while one is pending. Its argument and equalizer are written before the command is
 * stored with release, and PeekCommand loads it with acquire before reading them. Status is
 * guarded by a mutex, and ReadStatus moves the position on by elapsed time, capped at the
 * published play-ahead.
 */
#include "engine/sources/mp3/Mp3ThreadBlock.h"

#include <algorithm>

#include "platform/base/clock.h"

namespace vplayer {

bool Mp3ThreadBlock::PostCommand(int command, int argument, const Mp3EqualizerRecord* equalizer) {
  if (CommandPending()) return false;
  argument_ = argument;
  if (equalizer) equalizer_ = *equalizer;
  command_.store(command, std::memory_order_release);
  wake_.Set();
  return true;
}

void Mp3ThreadBlock::WaitForCommand(DWORD timeoutMs) {
  if (!CommandPending()) wake_.Wait(timeoutMs);
}

bool Mp3ThreadBlock::PeekCommand(Mp3CommandSlot* slot) const {
  const int command = command_.load(std::memory_order_acquire);
  if (command == kMp3NoCommand) return false;
  slot->command = command;
  slot->argument = argument_;
  slot->equalizer = equalizer_;
  return true;
}

int Mp3ThreadBlock::TakeReply(Reply which) {
  // Exchanging with 0 reads and clears in one step, so each reply is taken only once.
  return (which == kErrorReply ? errorReply_ : lastReply_).exchange(0, std::memory_order_acq_rel);
}

Mp3Status Mp3ThreadBlock::ReadStatus() const {
  std::lock_guard lock(statusMutex_);
  Mp3Status status = status_;
  if (playingAheadMs_ > 0) {
    const uint64_t elapsed = platform::MonotonicMilliseconds() - publishedAtMs_;
    // Example: published 5000 ms with 300 ms ahead; read 120 ms later gives 5120, and 500 ms later
    // gives 5300.
    status.positionMs += static_cast<int32_t>(std::min<uint64_t>(elapsed, static_cast<uint64_t>(playingAheadMs_)));
  }
  return status;
}

void Mp3ThreadBlock::SetStatusPosition(int32_t positionMs) {
  std::lock_guard lock(statusMutex_);
  status_.positionMs = positionMs;
  // Zeroing the play-ahead stops the clock from moving the newly set position.
  playingAheadMs_ = 0;
}

void Mp3ThreadBlock::PublishStatus(const Mp3Status& status, int32_t playingAheadMs) {
  const uint64_t now = platform::MonotonicMilliseconds();
  std::lock_guard lock(statusMutex_);
  status_ = status;
  // A negative play-ahead becomes 0, turning extrapolation off.
  playingAheadMs_ = std::max<int32_t>(0, playingAheadMs);
  publishedAtMs_ = now;
}

void Mp3ThreadBlock::SetStatusState(int32_t state) {
  std::lock_guard lock(statusMutex_);
  status_.state = state;
}

}  // namespace vplayer
