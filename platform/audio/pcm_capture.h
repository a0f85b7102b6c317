// Recording of what the null and WAV back ends "play", for tests: the PCM as it would be
// heard (after the volume) and when each piece would be heard.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/pcm_format.h"

namespace platform::audio {

struct CaptureSegment {
  std::uint64_t firstFrame = 0;  // frame index in the stream's captured PCM
  std::uint64_t frames = 0;
  std::uint64_t heardAtMs = 0;   // timeGetTime scale (64 bits), predicted when queued
};

struct CapturedStream {
  PcmFormat format;
  std::vector<std::uint8_t> pcm;
  std::vector<CaptureSegment> segments;
  bool closed = false;

  // When the frame at `frame` is (or was) heard; 0 when it was never queued.
  std::uint64_t HeardAtMs(std::uint64_t frame) const;
};

// Every null or WAV output opened after StartPcmCapture records into its own stream.
void StartPcmCapture();
// Copies of the streams recorded so far, oldest first.
std::vector<CapturedStream> SnapshotPcmCapture();
// Ends recording and returns what was recorded.
std::vector<CapturedStream> StopPcmCapture();

// Used by the back ends: a recorder for one output, or null when capture is off.
class CaptureRecorder {
 public:
  static std::unique_ptr<CaptureRecorder> ForNewStream(const PcmFormat& format);
  ~CaptureRecorder();
  void Queued(const std::uint8_t* data, std::size_t frames, std::uint64_t heardAtMs);
  // The last `frames` queued frames will never be heard.
  void Dropped(std::uint64_t frames);

 private:
  explicit CaptureRecorder(std::shared_ptr<CapturedStream> stream) : stream_(std::move(stream)) {}
  std::shared_ptr<CapturedStream> stream_;
};

}  // namespace platform::audio
