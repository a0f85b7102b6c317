/*
 * Plays PCM through an ALSA playback PCM opened non-blocking, so a write takes only what fits now
 * and reports the rest as not taken. The sink counts frames written and derives frames played from
 * the device's delay, and the played count never moves backwards. An underrun, whether seen in the
 * state or reported by a call, counts everything written as played before the PCM is recovered.
 * Pause uses the device's hardware pause only when the PCM was running and the pause succeeded,
 * and resume undoes only that.
 */
#include "platform/audio/alsa_sink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/audio/alsa_log.h"

namespace platform::audio {
namespace {

// Buffer latency passed to snd_pcm_set_params, in microseconds: 100 ms.
constexpr unsigned kLatencyUs = 100000;

class AlsaSink final : public IPcmSink {
 public:
  AlsaSink(snd_pcm_t* pcm, const PcmFormat& format) : pcm_(pcm), format_(format) {}
  ~AlsaSink() override {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }

  std::size_t WritableFrames() override {
    snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) {
      // A negative count is an error code, such as -EPIPE for an underrun; after recovery the
      // count is read once more, and a second failure reports no room.
      Recover(static_cast<int>(avail));
      avail = snd_pcm_avail_update(pcm_);
    }
    return avail > 0 ? static_cast<std::size_t>(avail) : 0;
  }

  std::size_t Write(const std::uint8_t* data, std::size_t frames) override {
    if (paused_) return 0;
    // Two tries: a failed write is recovered once and retried; a second failure, or a failed
    // recovery, reports nothing taken.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, data, frames);
      if (n >= 0) {
        written_ += static_cast<std::uint64_t>(n);
        return static_cast<std::size_t>(n);
      }
      // In non-blocking mode -EAGAIN means the device has no room yet, so nothing is recovered.
      if (n == -EAGAIN) return 0;
      if (!Recover(static_cast<int>(n))) return 0;
    }
    return 0;
  }

  void Wait(int timeoutMs) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(timeoutMs, 0, 100)));
  }

  std::uint64_t PlayedFrames() override {
    snd_pcm_sframes_t delay = 0;
    const int state = snd_pcm_state(pcm_);
    if (state == SND_PCM_STATE_XRUN) {
      Recover(-EPIPE);  // underrun: everything written has been heard
    } else if (snd_pcm_delay(pcm_, &delay) == 0) {
      // The delay is the frames still queued ahead of the speaker, so played is written minus
      // that, floored at 0: 1000 written with a delay of 300 gives 700, and the max keeps a larger
      // earlier count.
      const std::uint64_t queued = static_cast<std::uint64_t>(std::max<snd_pcm_sframes_t>(0, delay));
      played_ = std::max(played_, written_ - std::min(written_, queued));
    }
    return played_;
  }

  void Drain() override {
    // A short tail may sit below the start threshold: start the device for it.
    if (!paused_ && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED && written_ > played_) snd_pcm_start(pcm_);
  }

  void Drop() override {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
    written_ = played_ = 0;
    hwPaused_ = false;
  }

  void SetPaused(bool paused) override {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
      hwPaused_ = snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING && snd_pcm_pause(pcm_, 1) == 0;
    } else if (hwPaused_) {
      if (snd_pcm_pause(pcm_, 0) != 0) Recover(-EPIPE);
      hwPaused_ = false;
    }
  }

 private:
  bool Recover(int err) {
    if (err == -EPIPE) played_ = written_;
    // The last argument is snd_pcm_recover's silent flag; true only when recovery succeeded.
    return snd_pcm_recover(pcm_, err, 1) == 0;
  }

  snd_pcm_t* pcm_;
  PcmFormat format_;
  std::uint64_t written_ = 0;
  std::uint64_t played_ = 0;
  bool paused_ = false;
  bool hwPaused_ = false;
};

}  // namespace

std::unique_ptr<IPcmSink> OpenAlsaSink(const std::string& device, const PcmFormat& format, std::string* error) {
  RouteAlsaMessages();
  snd_pcm_t* pcm = nullptr;
  int rc = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (rc < 0) {
    if (error) *error = "ALSA " + device + ": " + snd_strerror(rc);
    return nullptr;
  }
  snd_pcm_format_t sampleFormat = SND_PCM_FORMAT_S16_LE;
  switch (format.bitsPerSample) {
    case 8: sampleFormat = SND_PCM_FORMAT_U8; break;
    case 24: sampleFormat = SND_PCM_FORMAT_S24_3LE; break;
    case 32: sampleFormat = format.isFloat ? SND_PCM_FORMAT_FLOAT_LE : SND_PCM_FORMAT_S32_LE; break;
    default: break;
  }
  rc = snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.rate, 1,
                          kLatencyUs);
  if (rc < 0) {
    if (error) *error = "ALSA " + device + ": " + snd_strerror(rc);
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaSink>(pcm, format);
}

}  // namespace platform::audio
