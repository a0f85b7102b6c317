// The threaded decoder context that decodes a seek's lead-in, opened beside the first
// decoding: its threads, tables and first picture buffers would otherwise cost the first far
// seek after opening several hundred milliseconds. Each thread also decodes the stream's first
// key frame once, so that every thread has its picture buffers before the first seek.
#pragma once

#include <cstdint>
#include <future>
#include <span>

struct AVCodecContext;
struct AVCodecParameters;

class LeadInContext {
 public:
  LeadInContext() = default;
  ~LeadInContext();
  LeadInContext(const LeadInContext&) = delete;
  LeadInContext& operator=(const LeadInContext&) = delete;

  // Threads for the context: 0 on one core (no threaded context then).
  static int Threads();
  // Starts opening a context for the stream in the background; `keyFrame` (may be empty) is
  // the stream's first key frame, decoded once in every thread.
  void StartOpening(const AVCodecParameters* parameters, std::span<const std::uint8_t> keyFrame);
  // The opened context, waiting for the opening; null when none was started or it failed.
  // The caller owns it.
  AVCodecContext* Take();

 private:
  std::future<AVCodecContext*> opening_;
};
