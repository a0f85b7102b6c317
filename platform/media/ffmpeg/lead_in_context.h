// The threaded decoder context that decodes a seek's lead-in, opened beside the first
// decoding: its threads and tables would otherwise cost the first far seek after opening a
// few hundred milliseconds. Its pictures come from the playing context's pool (see
// PictureBufferPool). Its threads make their tables at their first use; for streams whose
// key frames usually lie seconds apart that use can be had ahead, once the player is paused
// (where exact seeks are waited on), rather than at every start, which would cost every
// playback its memory and decoding.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <span>

#include "platform/base/mutex.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVPacket;
class PictureBufferPool;

class LeadInContext {
 public:
  LeadInContext() = default;
  ~LeadInContext();
  LeadInContext(const LeadInContext&) = delete;
  LeadInContext& operator=(const LeadInContext&) = delete;

  // Threads for the context: two for each core the process may run on, at most 8; 0 on one
  // core (no threaded context then).
  static int Threads();
  // Starts opening a context for the stream in the background, its pictures from `pictures`
  // (null: its own), which outlives this object and the context. `keyFrame`: the stream's
  // first key frame (may be empty), kept for warming.
  void StartOpening(const AVCodecParameters* parameters, PictureBufferPool* pictures,
                    std::span<const std::uint8_t> keyFrame);
  // Has the pictures the context's threads hold made ahead, and, unless the context is taken
  // within `quiet`, every thread decode the key frame once in the background, then forget
  // it, so that the memory they use is made before the first seek rather than during it.
  // Only once, before the context is taken, and only for codecs whose streams usually space
  // key frames seconds apart.
  void StartWarming(std::chrono::milliseconds quiet = kQuiet);
  // A seek this soon after the pause takes the context unwarmed rather than wait for the
  // warm-up (a pause and a seek at once, a step then a seek).
  static constexpr std::chrono::milliseconds kQuiet{300};
  // The opened context, waiting for the opening (and a warm-up begun); null when none was
  // started or it failed. The caller owns it. `picturesMade`: whether the pictures its
  // threads hold were made ahead.
  AVCodecContext* Take(bool* picturesMade = nullptr);
  // Forgets the context (freed) and the key frame.
  void Reset();

 private:
  struct PacketFree {
    void operator()(AVPacket* packet) const;
  };

  // Whether the context is wanted (told to the warm-up waiting for its quiet time).
  void Want(bool wanted);
  // Whether it was wanted within `quiet` from now.
  bool WantedWithin(std::chrono::milliseconds quiet);

  platform::Mutex mutex_;  // the graph's thread warms, the streaming thread takes
  std::future<AVCodecContext*> opening_ GUARDED_BY(mutex_);
  platform::Mutex wantedMutex_;  // not mutex_: Take holds that while the warm-up waits on this
  std::condition_variable wantedChanged_;
  bool wanted_ GUARDED_BY(wantedMutex_) = false;
  std::unique_ptr<AVPacket, PacketFree> keyFrame_ GUARDED_BY(mutex_);
  PictureBufferPool* pictures_ GUARDED_BY(mutex_) = nullptr;
  int threads_ GUARDED_BY(mutex_) = 0;  // of the context being opened
  bool warmed_ GUARDED_BY(mutex_) = false;
};
