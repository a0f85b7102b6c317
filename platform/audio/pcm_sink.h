// A sound back end under wave output. One thread (the output's device thread) uses a sink;
// nothing in it blocks longer than Wait's time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/pcm_format.h"

namespace platform::audio {

class IPcmSink {
 public:
  virtual ~IPcmSink() = default;
  // Frames the sink accepts now without blocking.
  virtual std::size_t WritableFrames() = 0;
  // Queues up to `frames` frames behind what is queued; returns how many it took.
  virtual std::size_t Write(const std::uint8_t* data, std::size_t frames) = 0;
  // Waits timeoutMs for room or playback progress; the wait may end up to lateMs later, when
  // it shares another thread's wake-up instead of firing a timer (shared_wakeups.h).
  virtual void Wait(int timeoutMs, int lateMs) = 0;
  // Frames heard since the sink opened or last dropped. Never passes what was written.
  virtual std::uint64_t PlayedFrames() = 0;
  // No more data follows for now: play what is queued even if it is short.
  virtual void Drain() = 0;
  // Discards everything queued; the played count restarts at 0.
  virtual void Drop() = 0;
  virtual void SetPaused(bool paused) = 0;
};

// Opens the back end that `spec` names ($MORVANE_AUDIO syntax):
//   "" / "default" / "alsa"  ALSA "default" (reaches PipeWire or PulseAudio on a desktop)
//   "alsa:<pcm>"             the named ALSA PCM
//   "null"                   no device: keeps real time, discards (or captures) the PCM
//   "wav:<path>"             keeps real time and writes what would be heard to a WAV file
// Null with `error` set to a reason when the back end cannot play the format.
std::unique_ptr<IPcmSink> OpenSink(const std::string& spec, const PcmFormat& format, std::string* error);

// $MORVANE_AUDIO, or "" when unset.
std::string SinkSpecFromEnvironment();

}  // namespace platform::audio
