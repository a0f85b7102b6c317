// What the MP3 player's client thread and its decoder thread share: a one-slot command
// mailbox, two replies and the status record. The command is published after its argument
// (release/acquire), so the thread never sees a command with a stale argument; the status
// is read and written whole under a lock. One event wakes the decoder thread: a command posted,
// the wave output's buffer done (it is the output's notification event), or the player giving
// up on the thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/sources/mp3/mp3_equalizer.h"
#include "platform/base/mutex.h"
#include "platform/base/sync.h"

namespace vplayer {

enum Mp3Command : int {
  kMp3NoCommand = 0,
  kMp3Play = 1,
  kMp3PauseToggle = 2,
  kMp3Stop = 3,
  kMp3Seek = 4,
  kMp3Equalizer = 5,
  kMp3Volume = 6,
};

enum Mp3ErrorReply : int {
  kMp3FileNotOpened = 1,
  kMp3DecoderNotOpened = 2,
  kMp3WaveOutNotOpened = 3,
};

enum Mp3ThreadState : int {
  kMp3Idle = 0,
  kMp3Playing = 1,
  kMp3Paused = 2,
  kMp3Finished = 3,
};

struct Mp3Status {
  int32_t state = kMp3Idle;
  int32_t layer = 0;  // 0 Layer I, 1 Layer II, 2 Layer III
  int32_t durationMs = 0;
  int32_t positionMs = 0;
  int32_t sampleRate = 0;
  int32_t stereo = 0;
  int32_t bitRate = 0;
  int32_t volumeStep = 0;
  int32_t equalizer[11] = {};  // preamp, then the ten bands in use
};
static_assert(sizeof(Mp3Status) == 76);

struct Mp3CommandSlot {
  int command = kMp3NoCommand;
  int argument = 0;
  Mp3EqualizerRecord equalizer;
};

class Mp3ThreadBlock {
 public:
  enum Reply { kLastCommandReply = 1, kErrorReply = 2 };

  // Client side. False when a command is still pending.
  bool PostCommand(int command, int argument, const Mp3EqualizerRecord* equalizer = nullptr);
  bool CommandPending() const { return command_.load(std::memory_order_acquire) != kMp3NoCommand; }
  // Reads and clears one reply.
  int TakeReply(Reply which);
  // The status; while sound plays, its position moves on with the clock from the moment it
  // was published, by no more than the sound then queued.
  Mp3Status ReadStatus() const;
  void SetStatusPosition(int32_t positionMs);
  // Wakes the decoder thread without a command (the abandon flag was set).
  void Wake() { wake_.Set(); }
  // A count that moves on whenever the thread reports progress (a command taken, a reply, a
  // status, its end). The client reads it before it looks at what it waits for, then sleeps
  // in WaitForProgress until the count moved past what it read or the time-out passed.
  std::uint64_t Progress() const;
  void WaitForProgress(std::uint64_t seen, DWORD timeoutMs) const;

  // Decoder-thread side.
  bool PeekCommand(Mp3CommandSlot* slot) const;
  // Waits up to timeoutMs for a command, a wake or the output's buffer done (returns at once
  // when a command is pending).
  void WaitForCommand(DWORD timeoutMs);
  // The event the wave output sets when a buffer is done.
  CEvent* WakeEvent() { return &wake_; }
  void ClearCommand() {
    command_.store(kMp3NoCommand, std::memory_order_release);
    ReportProgress();
  }
  void SetReply(int value) {
    lastReply_.store(value, std::memory_order_release);
    ReportProgress();
  }
  void SetErrorReply(int value) {
    errorReply_.store(value, std::memory_order_release);
    ReportProgress();
  }
  // Wakes a client waiting in WaitForProgress (also when the thread ends).
  void ReportProgress();
  // `playingAheadMs`: sound queued and playing beyond the status's position (0 when paused).
  void PublishStatus(const Mp3Status& status, int32_t playingAheadMs = 0);

 private:
  std::atomic<int> command_{kMp3NoCommand};
  CEvent wake_{false, false};
  int argument_ = 0;  // written before command_ is published, read after it is seen
  Mp3EqualizerRecord equalizer_;
  std::atomic<int> lastReply_{0};
  std::atomic<int> errorReply_{0};
  mutable platform::Mutex statusMutex_;
  Mp3Status status_ GUARDED_BY(statusMutex_);
  int32_t playingAheadMs_ GUARDED_BY(statusMutex_) = 0;
  std::chrono::steady_clock::time_point publishedAt_ GUARDED_BY(statusMutex_);
  mutable platform::Mutex progressMutex_;
  mutable std::condition_variable progressMoved_;
  std::uint64_t progress_ GUARDED_BY(progressMutex_) = 0;
};

}  // namespace vplayer
