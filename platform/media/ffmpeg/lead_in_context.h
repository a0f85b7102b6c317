// The threaded decoder context that decodes a seek's lead-in, opened beside the first
// decoding: its threads and tables would otherwise cost the first far seek after opening a
// few hundred milliseconds. Its pictures come from the playing context's pool (see
// PictureBufferPool). Its threads make their tables at their first use: made ahead, they
// would cost every playback their memory and the decoding that makes it.
#pragma once

#include <future>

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
  // (null: its own), which outlives this object and the context.
  void StartOpening(const AVCodecParameters* parameters, PictureBufferPool* pictures);
  // The opened context, waiting for the opening; null when none was started or it failed.
  // The caller owns it.
  AVCodecContext* Take();

 private:
  std::future<AVCodecContext*> opening_;
};
