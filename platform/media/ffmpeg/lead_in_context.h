// The threaded decoder context that decodes a seek's lead-in, opened beside the first
// decoding: its threads and tables would otherwise cost the first far seek after opening a
// few hundred milliseconds. Its pictures come from the playing context's pool (see
// PictureBufferPool). For codecs whose streams space key frames seconds apart, its first
// threads also decode the stream's first key frame once, so that the memory they use is
// made before the first seek rather than during it.
#pragma once

#include <cstdint>
#include <future>
#include <span>

struct AVCodecContext;
struct AVCodecParameters;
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
  // (null: its own), which outlives this object and the context. `keyFrame` is the stream's
  // first key frame (may be empty), copied for warming the threads.
  void StartOpening(const AVCodecParameters* parameters, PictureBufferPool* pictures,
                    std::span<const std::uint8_t> keyFrame);
  // The opened context, waiting for the opening; null when none was started or it failed.
  // The caller owns it.
  AVCodecContext* Take();

 private:
  std::future<AVCodecContext*> opening_;
};
