// A back end without a device: it "plays" in real time on its clock (the process's monotonic
// clock, or a test's virtual one: sink_clock.h), holding up to 200 ms queued like a sound
// card, and hands what it queues to the PCM capture and, for "wav:", to a WAV file.
#pragma once

#include <memory>

#include "platform/audio/pcm_capture.h"
#include "platform/audio/pcm_sink.h"
#include "platform/audio/sink_clock.h"
#include "platform/audio/wav_file_writer.h"

namespace platform::audio {

class ClockedSink final : public IPcmSink {
 public:
  static constexpr unsigned kQueueMs = 200;

  ClockedSink(const PcmFormat& format, std::unique_ptr<WavFileWriter> wav,
              std::shared_ptr<SinkClock> clock = CurrentSinkClock());

  std::size_t WritableFrames() override;
  std::size_t Write(const std::uint8_t* data, std::size_t frames) override;
  void Wait(int timeoutMs, int lateMs) override;
  std::uint64_t PlayedFrames() override;
  void Drain() override {}
  void Drop() override;
  void SetPaused(bool paused) override;

 private:
  std::uint64_t Now() const;
  // Moves the clock forward; stops it when everything queued has been heard (underrun).
  void Advance();

  PcmFormat format_;
  std::uint64_t capacityFrames_;
  std::uint64_t written_ = 0;
  std::uint64_t playedAtStart_ = 0;  // played frames when the clock last started
  std::uint64_t startMs_ = 0;
  std::uint64_t played_ = 0;
  bool running_ = false;
  bool paused_ = false;
  std::unique_ptr<CaptureRecorder> capture_;
  std::unique_ptr<WavFileWriter> wav_;
  std::shared_ptr<SinkClock> clock_;
};

}  // namespace platform::audio
