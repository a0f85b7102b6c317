// One open wave output: a queue of caller buffers fed to a back end by a thread of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/device_wait.h"
#include "platform/audio/pcm_sink.h"
#include "platform/audio/wave_out.h"
#include "platform/base/mutex.h"

namespace platform::audio {

// Where an output's WOM_* messages go.
struct WaveOutNotifier {
  DWORD kind = CALLBACK_NULL;
  DWORD_PTR target = 0;
  DWORD_PTR instance = 0;

  void Notify(HWAVEOUT hwo, UINT msg, DWORD_PTR param1) const;
};

class WaveOutDevice {
 public:
  WaveOutDevice(HWAVEOUT handle, const PcmFormat& format, std::unique_ptr<IPcmSink> sink, WaveOutNotifier notifier);
  ~WaveOutDevice();
  WaveOutDevice(const WaveOutDevice&) = delete;
  WaveOutDevice& operator=(const WaveOutDevice&) = delete;

  MMRESULT Write(WAVEHDR* header);
  // Returns every queued buffer done (notifying on this thread) and restarts the position.
  void Reset();
  void Pause();
  void Restart();
  std::uint64_t PlayedFrames();
  // Resets, stops the thread and sends WOM_CLOSE. False when called on the device's thread.
  bool Close();
  const PcmFormat& Format() const { return format_; }

 private:
  struct InFlight {
    WAVEHDR* header;
    std::uint64_t endFrame;  // the buffer has been heard once this many frames were played
  };

  void Run();
  // Under the lock: feeds the sink from the head buffer; true when anything was taken.
  bool FeedSinkLocked() REQUIRES(mutex_);
  // Under the lock: how long the thread sleeps while sound is queued (see device_wait.h).
  DeviceWait PlanWaitLocked() REQUIRES(mutex_);
  // Under the lock: moves heard buffers to `done`, marking them.
  void CollectHeardLocked(std::vector<WAVEHDR*>& done) REQUIRES(mutex_);
  static void MarkDone(WAVEHDR* header);

  const HWAVEOUT handle_;
  const PcmFormat format_;
  const WaveOutNotifier notifier_;
  std::unique_ptr<IPcmSink> sink_;

  platform::Mutex mutex_;
  std::condition_variable wake_;
  std::deque<WAVEHDR*> queue_ GUARDED_BY(mutex_);  // not yet fully handed to the sink; the head is partly
  std::size_t headOffset_ GUARDED_BY(mutex_) = 0;
  std::deque<InFlight> inFlight_ GUARDED_BY(mutex_);
  std::uint64_t written_ GUARDED_BY(mutex_) = 0;  // frames handed to the sink since open or reset
  bool paused_ GUARDED_BY(mutex_) = false;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::vector<std::uint8_t> scratch_;
  std::thread thread_;
};

}  // namespace platform::audio
