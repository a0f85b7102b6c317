/*
 * Simulates a device's playback on a SinkClock: the played count grows with clock time elapsed
 * since the clock last started, capped at frames written. The clock starts on a write when it is
 * stopped and not paused, or on unpause with data queued. It stops on pause, or when all written
 * frames are heard. Written data goes to the capture recorder and the WAV writer, and Drop takes
 * the unheard tail back from both.
 */
#include "platform/audio/clocked_sink.h"

#include <algorithm>

namespace platform::audio {

// Capacity is kQueueMs worth of frames, at least 1: 44100 Hz gives 8820.
ClockedSink::ClockedSink(const PcmFormat& format, std::unique_ptr<WavFileWriter> wav, std::shared_ptr<SinkClock> clock)
    : format_(format),
      capacityFrames_(std::max<std::uint64_t>(1, std::uint64_t{format.rate} * kQueueMs / 1000)),
      capture_(CaptureRecorder::ForNewStream(format)),
      wav_(std::move(wav)),
      clock_(std::move(clock)) {}

std::uint64_t ClockedSink::Now() const { return clock_->NowMs(); }

void ClockedSink::Advance() {
  if (!running_) return;
  const std::uint64_t elapsed = Now() - startMs_;
  // Frames since the start are elapsed ms × rate / 1000: 50 ms at 44100 Hz adds 2205 frames.
  played_ = std::min(written_, playedAtStart_ + elapsed * format_.rate / 1000);
  if (played_ == written_) running_ = false;  // underrun: the clock waits for data
}

std::uint64_t ClockedSink::PlayedFrames() {
  Advance();
  return played_;
}

std::size_t ClockedSink::WritableFrames() {
  Advance();
  return static_cast<std::size_t>(capacityFrames_ - std::min(capacityFrames_, written_ - played_));
}

std::size_t ClockedSink::Write(const std::uint8_t* data, std::size_t frames) {
  const std::size_t n = std::min(frames, WritableFrames());
  if (n == 0) return 0;
  const std::uint64_t now = Now();
  if (!running_ && !paused_) {
    running_ = true;
    startMs_ = now;
    playedAtStart_ = played_;
  }
  // The new frames are heard only after everything still queued ahead of them.
  const std::uint64_t heardAt = now + format_.FramesToMs(written_ - played_);
  if (capture_) capture_->Queued(data, n, heardAt);
  if (wav_) wav_->Append(data, n);
  written_ += n;
  return n;
}

void ClockedSink::Wait(int timeoutMs, int lateMs) { clock_->Sleep(std::clamp(timeoutMs, 0, 100), lateMs); }

void ClockedSink::Drop() {
  Advance();
  const std::uint64_t unheard = written_ - played_;
  if (capture_) capture_->Dropped(unheard);
  if (wav_) wav_->Unwrite(unheard);
  written_ = played_ = playedAtStart_ = 0;
  running_ = false;
}

void ClockedSink::SetPaused(bool paused) {
  if (paused == paused_) return;
  Advance();
  paused_ = paused;
  if (paused) {
    running_ = false;
  } else if (written_ > played_) {
    running_ = true;
    startMs_ = Now();
    playedAtStart_ = played_;
  }
}

}  // namespace platform::audio
