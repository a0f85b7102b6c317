/*
 * Carries commands, replies and status between the MP3 player's client and its decoder thread, and
 * lets the client sleep until the thread has done something. A command travels as a plain argument
 * and equalizer record that are written first and then published by a release store of the command
 * word; the decoder thread's acquire load in PeekCommand makes them visible, and it empties the
 * slot with ClearCommand. The status sits under its own mutex and is moved forward by the clock at
 * read time. Every report from the thread bumps a progress count under a second mutex and wakes
 * the waiters.
 */
#include "engine/sources/mp3/mp3_thread_block.h"

#include <algorithm>
#include <chrono>

namespace vplayer {

bool Mp3ThreadBlock::PostCommand(int command, int argument, const Mp3EqualizerRecord* equalizer) {
  // The slot holds one command: until the decoder thread clears it, argument_ and equalizer_ may
  // still be read, so a second post is refused rather than overwriting them.
  if (CommandPending()) return false;
  argument_ = argument;
  // With no record given, the previous one stays in the slot and PeekCommand hands it out again.
  if (equalizer) equalizer_ = *equalizer;
  // Stored last, with release, so a thread that sees the command through PeekCommand's acquire
  // load also sees the argument and record written above.
  command_.store(command, std::memory_order_release);
  // The wake comes after the command is visible, so the woken thread finds it.
  wake_.Set();
  return true;
}

void Mp3ThreadBlock::WaitForCommand(DWORD timeoutMs) {
  // A command already waiting needs no sleep.
  if (!CommandPending()) wake_.Wait(timeoutMs);
}

bool Mp3ThreadBlock::PeekCommand(Mp3CommandSlot* slot) const {
  const int command = command_.load(std::memory_order_acquire);
  // An empty slot leaves *slot untouched.
  if (command == kMp3NoCommand) return false;
  slot->command = command;
  slot->argument = argument_;
  slot->equalizer = equalizer_;
  return true;
}

int Mp3ThreadBlock::TakeReply(Reply which) {
  // The exchange reads and zeroes in one step, so each reply is taken once and 0 means none is
  // waiting.
  return (which == kErrorReply ? errorReply_ : lastReply_).exchange(0, std::memory_order_acq_rel);
}

Mp3Status Mp3ThreadBlock::ReadStatus() const {
  platform::MutexLock lock(statusMutex_);
  Mp3Status status = status_;
  // Only while sound is queued does the position move on. For example, published at 1000 with 300
  // ahead, a read 120 ms later gives 1120 and one 500 ms later gives 1300, the cap.
  if (playingAheadMs_ > 0) {
    // Whole milliseconds that have passed, never rounded up: the position must not run ahead.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - publishedAt_);
    status.positionMs += static_cast<int32_t>(std::min<int64_t>(elapsed.count(), playingAheadMs_));
  }
  return status;
}

// Sets a position directly, as after a seek or pause.
void Mp3ThreadBlock::SetStatusPosition(int32_t positionMs) {
  platform::MutexLock lock(statusMutex_);
  status_.positionMs = positionMs;
  // Zeroing the lead keeps the set position from moving on with the clock until the next publish.
  playingAheadMs_ = 0;
}

void Mp3ThreadBlock::PublishStatus(const Mp3Status& status, int32_t playingAheadMs) {
  const auto now = std::chrono::steady_clock::now();
  {
    platform::MutexLock lock(statusMutex_);
    status_ = status;
    // A negative lead is treated as 0, which turns the clock extrapolation off.
    playingAheadMs_ = std::max<int32_t>(0, playingAheadMs);
    publishedAt_ = now;
  }
  // Called after the status lock is released, so a woken client can read the new status at once.
  ReportProgress();
}

std::uint64_t Mp3ThreadBlock::Progress() const {
  platform::MutexLock lock(progressMutex_);
  return progress_;
}

void Mp3ThreadBlock::WaitForProgress(std::uint64_t seen, DWORD timeoutMs) const {
  platform::MutexLock lock(progressMutex_);
  // The predicate absorbs spurious wakes; the wait also ends at the time-out with the count
  // unchanged.
  lock.WaitFor(progressMoved_, std::chrono::milliseconds(timeoutMs), [&]() REQUIRES(progressMutex_) { return progress_ != seen; });
}

void Mp3ThreadBlock::ReportProgress() {
  {
    platform::MutexLock lock(progressMutex_);
    // The count only grows, so a client that read it before looking at a reply or status cannot
    // miss a change made after.
    ++progress_;
  }
  // Notified after the lock is dropped; every waiter is woken because each compares against its
  // own seen value.
  progressMoved_.notify_all();
}

}  // namespace vplayer
