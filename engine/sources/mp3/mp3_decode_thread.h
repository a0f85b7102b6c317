// The MP3 player's decoder thread: waits for Play, then reads the file, decodes it and
// plays it, obeying the mailbox and publishing the status after every block.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/pcm_tap.h"
#include "engine/sources/mp3/mp3_decoding.h"
#include "engine/sources/mp3/mp3_thread_block.h"

namespace vplayer {

// Shared by the player and its thread; whoever lets go last frees it.
struct Mp3ThreadContext {
  Mp3ThreadBlock block;
  std::string path;
  std::shared_ptr<CPcmTap> tap;
  Mp3DecodingFactory makeDecoding;
  std::atomic<bool> running{false};  // the thread has not ended yet
  std::atomic<bool> started{false};  // playing started (it may have ended since)
  std::atomic<bool> abandon{false};  // the player gave up waiting: end as soon as possible

  void Abandon() {
    abandon.store(true);
    block.Wake();
  }
};

// PCM moves in blocks of this many bytes.
constexpr int kMp3PcmBlockBytes = 4608;

// Samples per frame by version and layer.
int Mp3SamplesPerFrame(int version, int layer);
// Playing time of a Xing-counted stream, in milliseconds.
int64_t Mp3XingDurationMs(const Mp3StreamFacts& facts);

// The thread's body. Sets `running` false when it ends.
void RunMp3DecodeThread(std::shared_ptr<Mp3ThreadContext> context);

}  // namespace vplayer
