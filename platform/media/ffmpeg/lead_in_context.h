// The threaded decoder context that decodes a seek's lead-in, opened beside the first
// decoding: its threads and tables would otherwise cost the first far seek after opening a
// few hundred milliseconds. Its pictures come from the playing context's pool (see
// PictureBufferPool). Its threads make their tables at their first use; for streams whose
// key frames usually lie seconds apart that use can be had ahead, once the player is paused
// (where exact seeks are waited on), rather than at every start, which would cost every
// playback its memory and decoding.
#pragma once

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

  // Threads for the context: 0 on one core (no threaded context then).
  static int Threads();
  // Starts opening a context for the stream in the background, its pictures from `pictures`
  // (null: its own), which outlives this object and the context. `keyFrame`: the stream's
  // first key frame (may be empty), kept for warming.
  void StartOpening(const AVCodecParameters* parameters, PictureBufferPool* pictures,
                    std::span<const std::uint8_t> keyFrame);
  // Has every thread of the context decode the key frame once in the background, then
  // forget it, so that the memory they use is made before the first seek rather than during
  // it, with the pictures they hold. Only once, before the context is taken, and only for
  // codecs whose streams usually space key frames seconds apart.
  void StartWarming();
  // The opened context, waiting for the opening (and a warm-up begun); null when none was
  // started or it failed. The caller owns it. `warmed`: whether its threads have made their
  // memory and pictures already.
  AVCodecContext* Take(bool* warmed = nullptr);
  // Forgets the context (freed) and the key frame.
  void Reset();

 private:
  struct PacketFree {
    void operator()(AVPacket* packet) const;
  };

  platform::Mutex mutex_;  // the graph's thread warms, the streaming thread takes
  std::future<AVCodecContext*> opening_ GUARDED_BY(mutex_);
  std::unique_ptr<AVPacket, PacketFree> keyFrame_ GUARDED_BY(mutex_);
  PictureBufferPool* pictures_ GUARDED_BY(mutex_) = nullptr;
  bool warmed_ GUARDED_BY(mutex_) = false;
};
