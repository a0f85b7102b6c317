/*
 * Plays PCM written to the stream by copying it into equal-sized WAVEHDR buffers, all cut from one
 * data block, and queuing each one to the wave-output device as soon as it is full. OpenWaveOut
 * sizes the buffers and opens the device. WriteRaw fills current_ using headers from
 * TakeFreeHeader and hands full ones to QueueCurrent, which stamps each for the tap with the
 * moment it should be heard. queuedBytes_ counts the bytes given to the device since open, so
 * subtracting the device position leaves what is unheard. CloseStream queues the partial tail and
 * waits a bounded time unless drain_ is non-negative, then Release resets and frees everything.
 */
#include "engine/audio/wave_out_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "platform/base/clock.h"

namespace vplayer {
namespace {
constexpr int kFullSleepMs = 20;
constexpr int kDrainPollMs = 50;

// The device sets WHDR_DONE once it has played a buffer. A header that is prepared but not done is
// still queued, and an unprepared one is free to fill.
bool IsDone(const WAVEHDR& h) { return WaveHeaderFlags(&h) & WHDR_DONE; }
bool IsPrepared(const WAVEHDR& h) { return WaveHeaderFlags(&h) & WHDR_PREPARED; }
}  // namespace

CWaveOutStream::~CWaveOutStream() { Close(); }

int CWaveOutStream::OpenWaveOut(int rate, bool stereo, bool sixteenBit, int framesPerBuffer, int bufferCount) {
  Close();
  const int channels = stereo ? 2 : 1;
  const int bits = sixteenBit ? 16 : 8;
  const std::int64_t bufferBytes = std::int64_t{framesPerBuffer} * channels * (bits / 8);
  if (rate <= 0 || framesPerBuffer <= 0 || bufferCount <= 0 || bufferBytes > (1 << 24) || bufferCount > 256) return -1;
  try {
    headers_.assign(static_cast<std::size_t>(bufferCount), WAVEHDR{});
    data_.assign(static_cast<std::size_t>(bufferBytes * bufferCount), 0);
  } catch (const std::bad_alloc&) {
    Release();
    return -1;
  }
  format_.wFormatTag = WAVE_FORMAT_PCM;
  format_.nChannels = static_cast<WORD>(channels);
  format_.nSamplesPerSec = static_cast<DWORD>(rate);
  format_.wBitsPerSample = static_cast<WORD>(bits);
  format_.nBlockAlign = static_cast<WORD>(bits * channels / 8);
  format_.nAvgBytesPerSec = format_.nSamplesPerSec * format_.nBlockAlign;
  // With a done-event, the device signals it as buffers finish. Without one, finished buffers are
  // found only by reading the header flags.
  const DWORD_PTR callback = reinterpret_cast<DWORD_PTR>(doneEvent_);
  if (waveOutOpen(&device_, WAVE_MAPPER, &format_, callback, 0, doneEvent_ ? CALLBACK_EVENT : CALLBACK_NULL) !=
      MMSYSERR_NOERROR) {
    device_ = nullptr;
    Release();
    return -1;
  }
  bufferBytes_ = static_cast<std::uint32_t>(bufferBytes);
  // Each header points at its own bufferBytes_ slice of data_. data_ is not resized again until
  // Release, so lpData stays valid while the device holds it.
  for (std::size_t i = 0; i < headers_.size(); ++i) {
    headers_[i].lpData = data_.data() + i * bufferBytes_;
    headers_[i].dwBufferLength = bufferBytes_;
  }
  current_ = nullptr;
  fill_ = 0;
  queuedBytes_ = 0;
  waitWhenFull_ = true;
  drain_ = -1;
  Open(kWritable, 0, 0);
  return 0;
}

WAVEHDR* CWaveOutStream::TakeFreeHeader() {
  for (WAVEHDR& h : headers_) {
    // QueueCurrent prepares every buffer it submits and unprepares any the device refuses, so an
    // unprepared header is never in the device's hands.
    if (IsPrepared(h) && IsDone(h)) waveOutUnprepareHeader(device_, &h, sizeof(WAVEHDR));
  }
  for (WAVEHDR& h : headers_) {
    if (!IsPrepared(h)) return &h;
  }
  return nullptr;
}

bool CWaveOutStream::QueueCurrent(std::uint32_t bytes) {
  WAVEHDR* h = current_;
  // current_ is cleared before submitting, so a refused buffer is not filled further.
  // TakeFreeHeader finds it free again after the unprepare below.
  current_ = nullptr;
  fill_ = 0;
  h->dwBufferLength = bytes;
  h->dwFlags = 0;
  waveOutPrepareHeader(device_, h, sizeof(WAVEHDR));
  // Heard after everything queued before it has played.
  std::uint64_t heardFrames = 0;
  waveOutGetPositionFrames(device_, &heardFrames);
  const std::uint64_t heardBytes = heardFrames * format_.nBlockAlign;
  const std::uint64_t ahead = queuedBytes_ - std::min(queuedBytes_, heardBytes);
  // For example, 17640 unplayed bytes at 44.1 kHz stereo 16-bit (176400 bytes/s) put the moment
  // 100 ms from now.
  const DWORD heardAt = timeGetTime() + static_cast<DWORD>(ahead * 1000 / format_.nAvgBytesPerSec);
  if (waveOutWrite(device_, h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
    waveOutUnprepareHeader(device_, h, sizeof(WAVEHDR));
    return false;
  }
  queuedBytes_ += bytes;
  if (tap_) tap_->Feed(heardAt, h->lpData, bytes);
  return true;
}

int CWaveOutStream::WriteRaw(const char* buf, int count) {
  if (device_ == nullptr || buf == nullptr) return 0;
  int taken = 0;
  std::uint64_t stalledSince = 0;
  while (taken < count) {
    if (current_ == nullptr) {
      current_ = TakeFreeHeader();
      if (current_ == nullptr) {
        if (!waitWhenFull_) return taken;
        const std::uint64_t now = platform::MonotonicMilliseconds();
        // The stall clock starts at the first failed look and resets whenever a buffer frees up,
        // so only kStallLimitMs with no progress at all ends the write early.
        if (stalledSince == 0) stalledSince = now;
        if (now - stalledSince > kStallLimitMs) return taken;  // the device stopped playing
        std::this_thread::sleep_for(std::chrono::milliseconds(kFullSleepMs));
        continue;
      }
      stalledSince = 0;
      fill_ = 0;
    }
    const std::uint32_t n = std::min<std::uint32_t>(bufferBytes_ - fill_, static_cast<std::uint32_t>(count - taken));
    std::memcpy(current_->lpData + fill_, buf + taken, n);
    fill_ += n;
    taken += static_cast<int>(n);
    if (fill_ == bufferBytes_ && !QueueCurrent(bufferBytes_)) return taken;
  }
  return taken;
}

void CWaveOutStream::SetPaused(bool paused) {
  if (device_ == nullptr) return;
  if (paused) {
    waveOutPause(device_);
    if (tap_) tap_->Reset();
  } else {
    waveOutRestart(device_);
  }
}

std::uint64_t CWaveOutStream::UnheardBytes() const {
  if (device_ == nullptr) return 0;
  std::uint64_t heardFrames = 0;
  waveOutGetPositionFrames(device_, &heardFrames);
  const std::uint64_t heardBytes = heardFrames * format_.nBlockAlign;
  // For example, 14000 bytes written with 4000-byte buffers leaves 12000 queued and 2000 in fill_.
  // With 8000 bytes heard, the result is 4000 + 2000 = 6000.
  return queuedBytes_ - std::min(queuedBytes_, heardBytes) + fill_;
}

bool CWaveOutStream::AnyQueued() const {
  return std::any_of(headers_.begin(), headers_.end(), [](const WAVEHDR& h) { return IsPrepared(h) && !IsDone(h); });
}

int CWaveOutStream::CloseStream() {
  Finish();
  if (device_ != nullptr && drain_ < 0) {
    // The last, partly filled buffer is heard too; whole frames only.
    const std::uint32_t tail = fill_ - fill_ % std::max<std::uint32_t>(1, format_.nBlockAlign);
    if (current_ != nullptr && tail > 0) QueueCurrent(tail);
    std::uint64_t heardFrames = 0;
    waveOutGetPositionFrames(device_, &heardFrames);
    const std::uint64_t left = queuedBytes_ - std::min(queuedBytes_, heardFrames * format_.nBlockAlign);
    // For example, 6400 unplayed bytes at 16000 bytes/s allow 400 + 2000 ms, so a paused device
    // cannot hold the close forever.
    const std::uint64_t limitMs = left * 1000 / format_.nAvgBytesPerSec + kDrainSlackMs;
    const std::uint64_t start = platform::MonotonicMilliseconds();
    while (AnyQueued() && platform::MonotonicMilliseconds() - start < limitMs) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kDrainPollMs));
    }
  }
  Release();
  return 0;
}

void CWaveOutStream::Release() {
  if (device_ != nullptr) {
    waveOutReset(device_);
    for (WAVEHDR& h : headers_) {
      if (IsPrepared(h)) waveOutUnprepareHeader(device_, &h, sizeof(WAVEHDR));
    }
    waveOutClose(device_);
    device_ = nullptr;
  }
  if (tap_) tap_->Reset();
  headers_.clear();
  headers_.shrink_to_fit();
  data_.clear();
  data_.shrink_to_fit();
  current_ = nullptr;
  fill_ = 0;
}

int64_t CWaveOutStream::Control(int code, void* ptr, int64_t arg) {
  switch (code) {
    case kCtlSetWaitWhenFull: {
      const bool old = waitWhenFull_;
      waitWhenFull_ = arg != 0;
      return old ? 1 : 0;
    }
    case kCtlGetWaitWhenFull:
      return waitWhenFull_ ? 1 : 0;
    case kCtlSetDrain: {
      const int old = drain_;
      drain_ = static_cast<int>(arg);
      return old;
    }
    case kCtlGetDrain:
      return drain_;
    default:
      return CByteStream::Control(code, ptr, arg);
  }
}

}  // namespace vplayer
