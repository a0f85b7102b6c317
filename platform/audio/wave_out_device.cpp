/*
 * Plays one open output on a worker thread started by the constructor. Write queues caller headers
 * under the mutex and wakes Run, which copies the head buffer in chunks through scratch_, applies
 * the process volume and hands the frames to the sink. A fully handed-over buffer moves from
 * queue_ to inFlight_ tagged with the running frame count written_. It is marked done and
 * announced only when the sink's played count reaches that tag. Notifications are sent with the
 * lock released; Reset and Close return buffers on the calling thread.
 */
#include "platform/audio/wave_out_device.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/audio/volume.h"
#include "platform/base/messages.h"

namespace platform::audio {
namespace {
// At most this many frames are copied, volume-scaled and offered to the sink per step; it also
// sizes scratch_.
constexpr std::size_t kChunkFrames = 2048;

// Sets and clears bits in one atomic read-modify-write with release ordering, pairing with
// WaveHeaderFlags so a reader that sees WHDR_DONE also sees the device is finished; the loop
// retries when another bit changed concurrently.
void UpdateFlags(WAVEHDR* header, DWORD set, DWORD clear) {
  std::atomic_ref<DWORD> flags(header->dwFlags);
  DWORD old = flags.load(std::memory_order_relaxed);
  while (!flags.compare_exchange_weak(old, (old | set) & ~clear, std::memory_order_release, std::memory_order_relaxed)) {
  }
}
}  // namespace

// CALLBACK_NULL and unknown kinds send nothing; function and event targets are skipped when zero,
// while a window message is posted whatever the handle.
void WaveOutNotifier::Notify(HWAVEOUT hwo, UINT msg, DWORD_PTR param1) const {
  switch (kind) {
    case CALLBACK_FUNCTION:
      if (target) reinterpret_cast<WaveOutProc>(target)(hwo, msg, instance, param1, 0);
      break;
    case CALLBACK_EVENT:
      if (target) reinterpret_cast<CEvent*>(target)->Set();
      break;
    case CALLBACK_WINDOW:
      PostMessage(reinterpret_cast<HWND>(target), msg, reinterpret_cast<WPARAM>(hwo), static_cast<LPARAM>(param1));
      break;
    default:
      break;
  }
}

WaveOutDevice::WaveOutDevice(HWAVEOUT handle, const PcmFormat& format, std::unique_ptr<IPcmSink> sink,
                             WaveOutNotifier notifier)
    : handle_(handle), format_(format), notifier_(notifier), sink_(std::move(sink)) {
  // One chunk of kChunkFrames frames, e.g. 8192 bytes when a frame is 4 bytes; sized before the
  // thread starts using it.
  scratch_.resize(kChunkFrames * format_.FrameBytes());
  thread_ = std::thread([this] { Run(); });
}

WaveOutDevice::~WaveOutDevice() {
  if (thread_.joinable()) Close();
}

void WaveOutDevice::MarkDone(WAVEHDR* header) { UpdateFlags(header, WHDR_DONE, WHDR_INQUEUE); }

MMRESULT WaveOutDevice::Write(WAVEHDR* header) {
  {
    platform::MutexLock lock(mutex_);
    // Once Close has begun stopping the thread, a header is refused rather than queued where
    // nothing would return it.
    if (stopping_) return MMSYSERR_INVALHANDLE;
    // Flags change before the push and under the lock, so the device thread never meets a queued
    // header still marked done.
    UpdateFlags(header, WHDR_INQUEUE, WHDR_DONE);
    queue_.push_back(header);
  }
  wake_.notify_all();
  return MMSYSERR_NOERROR;
}

// Returns in-flight buffers first, then queued ones, i.e. in write order; headOffset_ and written_
// restart at 0 along with the position.
void WaveOutDevice::Reset() {
  std::vector<WAVEHDR*> returned;
  {
    platform::MutexLock lock(mutex_);
    sink_->Drop();
    for (const InFlight& f : inFlight_) returned.push_back(f.header);
    returned.insert(returned.end(), queue_.begin(), queue_.end());
    inFlight_.clear();
    queue_.clear();
    headOffset_ = 0;
    written_ = 0;
    // Marked before the lock drops, so every returned buffer already reads WHDR_DONE when its
    // notification arrives.
    for (WAVEHDR* h : returned) MarkDone(h);
  }
  for (WAVEHDR* h : returned) notifier_.Notify(handle_, WOM_DONE, reinterpret_cast<DWORD_PTR>(h));
}

void WaveOutDevice::Pause() {
  platform::MutexLock lock(mutex_);
  paused_ = true;
  // FeedSinkLocked also stops on paused_, so nothing more reaches the sink until Restart.
  sink_->SetPaused(true);
}

void WaveOutDevice::Restart() {
  {
    platform::MutexLock lock(mutex_);
    paused_ = false;
    sink_->SetPaused(false);
  }
  // Run's idle wait needs !paused_ to wake, so it must be signalled here.
  wake_.notify_all();
}

std::uint64_t WaveOutDevice::PlayedFrames() {
  platform::MutexLock lock(mutex_);
  return sink_->PlayedFrames();
}

bool WaveOutDevice::Close() {
  // On the device thread (inside a notification) joining would wait on itself, so it refuses.
  if (std::this_thread::get_id() == thread_.get_id()) return false;
  // A repeated Close finds the thread already joined and succeeds.
  if (!thread_.joinable()) return true;
  Reset();
  {
    platform::MutexLock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // The sink is destroyed only after the thread that uses it has exited; WOM_CLOSE is the last
  // message.
  sink_.reset();
  notifier_.Notify(handle_, WOM_CLOSE, 0);
  return true;
}

// Example with 4-byte frames: dwBufferLength 10002 gives length 10000, 2500 frames, sent as 2048
// then 452 when the sink has room; the trailing 2 bytes are never played.
bool WaveOutDevice::FeedSinkLocked() {
  const std::size_t frameBytes = format_.FrameBytes();
  bool took = false;
  while (!paused_ && !queue_.empty()) {
    WAVEHDR* head = queue_.front();
    const std::size_t length = head->dwBufferLength - head->dwBufferLength % frameBytes;
    // A buffer shorter than one frame skips straight to inFlight_, done once everything before it
    // has been heard.
    if (headOffset_ < length) {
      const std::size_t room = sink_->WritableFrames();
      if (room == 0) break;
      const std::size_t frames = std::min({room, (length - headOffset_) / frameBytes, kChunkFrames});
      std::memcpy(scratch_.data(), head->lpData + headOffset_, frames * frameBytes);
      // Scaled on the copy, leaving the caller's buffer untouched; a volume change applies from
      // the next chunk.
      ApplyVolume(scratch_.data(), frames, format_, GetProcessVolume());
      const std::size_t taken = sink_->Write(scratch_.data(), frames);
      // The sink may take fewer frames than offered; headOffset_ advances only by what it took.
      if (taken == 0) break;
      headOffset_ += taken * frameBytes;
      written_ += taken;
      took = true;
      if (headOffset_ < length) continue;
    }
    inFlight_.push_back({head, written_});
    queue_.pop_front();
    headOffset_ = 0;
  }
  return took;
}

void WaveOutDevice::CollectHeardLocked(std::vector<WAVEHDR*>& done) {
  if (inFlight_.empty()) return;
  const std::uint64_t played = sink_->PlayedFrames();
  // endFrame never decreases along inFlight_, so popping from the front finds every heard buffer.
  // E.g. played 3000 with tags 2500 and 4548: only the first is done.
  while (!inFlight_.empty() && inFlight_.front().endFrame <= played) {
    MarkDone(inFlight_.front().header);
    done.push_back(inFlight_.front().header);
    inFlight_.pop_front();
  }
}

DeviceWait WaveOutDevice::PlanWaitLocked() {
  DeviceWaitState state;
  state.rate = format_.rate;
  state.played = sink_->PlayedFrames();
  state.written = written_;
  if (!inFlight_.empty()) state.oldestEnd = inFlight_.front().endFrame;
  const std::size_t frameBytes = std::max<std::size_t>(1, format_.FrameBytes());
  std::size_t waitingBytes = 0;
  for (const WAVEHDR* header : queue_) waitingBytes += header->dwBufferLength;
  // Subtracts the head's already-handed part; max with 1 above keeps the division defined.
  waitingBytes -= std::min(waitingBytes, headOffset_);
  state.waitingFrames = waitingBytes / frameBytes;
  return PlanDeviceWait(state);
}

void WaveOutDevice::Run() {
  std::vector<WAVEHDR*> done;
  platform::MutexLock lock(mutex_);
  while (!stopping_) {
    const bool took = FeedSinkLocked();
    // Nothing left to feed but sound still owed: the sink is asked to Drain.
    if (!paused_ && queue_.empty() && !inFlight_.empty()) sink_->Drain();
    CollectHeardLocked(done);
    if (!done.empty()) {
      // Callbacks run unlocked, so other threads can Write or Reset meanwhile.
      lock.Unlock();
      for (WAVEHDR* h : done) notifier_.Notify(handle_, WOM_DONE, reinterpret_cast<DWORD_PTR>(h));
      done.clear();
      lock.Lock();
      // Loops at once, since more may have been queued while unlocked.
      continue;
    }
    if (took) continue;
    if (paused_ || (inFlight_.empty() && queue_.empty())) {
      // Write and Restart signal wake_; the predicate wakes only for a stop or unpaused work.
      lock.Wait(wake_, [this]() REQUIRES(mutex_) { return stopping_ || (!paused_ && (!queue_.empty() || !inFlight_.empty())); });
    } else {
      const DeviceWait wait = PlanWaitLocked();
      lock.Unlock();
      // Sleeps outside the lock so Write, Reset and Pause are not blocked while the sink waits.
      sink_->Wait(wait.ms, wait.lateMs);
      lock.Lock();
    }
  }
}

}  // namespace platform::audio
