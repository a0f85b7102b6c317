#include "engine/audio/pcm_tap.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/spectrum.h"
#include "platform/base/thread_priority.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"

namespace {
constexpr std::int64_t kMinWindowSamples = 128;
constexpr std::int64_t kMaxWindowSamples = std::int64_t{1} << 20;
constexpr std::int64_t kMaxStepBytes = 0x7FFFFFFF;

std::int64_t FloorPowerOfTwo(std::int64_t v) {
  std::int64_t p = 1;
  while (p * 2 <= v) p *= 2;
  return p;
}

// Milliseconds from now until `when` on the wrapping 32-bit clock (negative: passed).
std::int32_t MsUntil(DWORD when, DWORD now) { return static_cast<std::int32_t>(when - now); }

// A row may be shown this much after its time (well under a screen refresh), so its wait
// shares a wake-up of another thread (the sound output's) rather than firing a timer.
constexpr DWORD kRowLateMs = 8;
}  // namespace

CPcmTap::CPcmTap() {
  thread_ = std::thread([this] { DeliveryThread(); });
}

CPcmTap::~CPcmTap() {
  exit_.store(true);
  wake_.Set();
  thread_.join();
}

int CPcmTap::Configure(int rate, int bytesPerSample, int channels, int windowMs, int intervalMs, int kind,
                       int barCount, int maxHeight, SpectrumCallback callback, void* user) {
  CAutoLock lock(&lock_);
  const bool usable = rate > 0 && (bytesPerSample == 1 || bytesPerSample == 2) && (channels == 1 || channels == 2);
  if (!usable) {
    MORVANE_LOG(audio, Info, "spectrum off: %d Hz, %d bytes per sample, %d channels cannot be analysed", rate,
                bytesPerSample, channels);
    callback_ = nullptr;
    windowBytes_ = stepBytes_ = 0;
    ResetLocked();
    return 0;
  }
  rate_ = rate;
  bytesPerSample_ = bytesPerSample;
  channels_ = channels;
  intervalMs_ = std::max(1, intervalMs);
  windowMs_ = std::min(windowMs, intervalMs_);
  kind_ = static_cast<std::uint8_t>(kind);
  barCount_ = static_cast<std::uint8_t>(barCount);
  maxHeight_ = static_cast<std::uint8_t>(maxHeight);
  callback_ = callback;
  user_ = user;

  // The window is sized from the length asked for, even when the stored one was cut.
  std::int64_t samples = std::int64_t{rate} * std::max(0, windowMs) / 1000;
  samples = std::clamp(FloorPowerOfTwo(std::max<std::int64_t>(samples, 1)), kMinWindowSamples, kMaxWindowSamples);
  const std::int64_t windowBytes = bytesPerSample * samples * channels;
  std::int64_t stepBytes = std::int64_t{bytesPerSample} * (std::int64_t{rate} * intervalMs_ / 1000) * channels;
  stepBytes = std::clamp(stepBytes, windowBytes, kMaxStepBytes);  // windows never overlap
  windowBytes_ = static_cast<std::uint32_t>(windowBytes);
  stepBytes_ = static_cast<std::uint32_t>(stepBytes);
  ResetLocked();
  return 1;
}

void CPcmTap::Reset() {
  CAutoLock lock(&lock_);
  ResetLocked();
}

void CPcmTap::Pace(SpectrumRowsWaiting waiting, void* user) {
  {
    CAutoLock lock(&lock_);
    waiting_ = waiting;
    waitingUser_ = user;
    rowsNoticed_ = false;
    // Rows already taken by the thread go back to the queue, or to the thread.
    if (waitingFor_) pending_.push_front(std::move(waitingFor_));
  }
  wake_.Set();
}

std::int32_t CPcmTap::TakeDue(DWORD now) {
  std::vector<std::unique_ptr<SpectrumBlock>> due;
  Delivery delivery;
  std::int32_t next = -1;
  {
    CAutoLock lock(&lock_);
    if (waitingFor_) pending_.push_front(std::move(waitingFor_));
    while (!pending_.empty() && MsUntil(pending_.front()->playTime, now) <= 0) {
      due.push_back(std::move(pending_.front()));
      pending_.pop_front();
    }
    if (!pending_.empty()) next = MsUntil(pending_.front()->playTime, now);
    else rowsNoticed_ = false;  // the next row to come is told again
    delivery = {callback_, user_, kind_, barCount_, maxHeight_};
  }
  // A client that takes rows at their moments wakes on its own timer: the process's slack waits
  // (the sound output's) that are due by now ride on that wake-up instead of firing their own.
  platform::ShareWakeUp(platform::WakeClock::now());
  if (delivery.callback) {
    for (const auto& block : due)
      delivery.callback(delivery.kind, delivery.barCount, delivery.maxHeight, block->bars.data(), delivery.user);
  }
  return next;
}

void CPcmTap::ResetLocked() {
  rowsNoticed_ = false;
  pending_.clear();
  filling_.reset();
  waitingFor_.reset();
  window_.assign(windowBytes_, 0);
  fill_ = 0;
  skip_ = 0;
}

std::uint32_t CPcmTap::WindowBytes() const {
  CAutoLock lock(&lock_);
  return windowBytes_;
}

std::uint32_t CPcmTap::StepBytes() const {
  CAutoLock lock(&lock_);
  return stepBytes_;
}

std::size_t CPcmTap::PendingRows() const {
  CAutoLock lock(&lock_);
  return pending_.size() + (waitingFor_ ? 1 : 0);
}

std::unique_ptr<CPcmTap::SpectrumBlock> CPcmTap::NewBlockLocked(DWORD playTime) const {
  auto block = std::make_unique<SpectrumBlock>();
  block->playTime = playTime;
  block->bars.assign(std::size_t{barCount_} * kind_, 0);
  return block;
}

void CPcmTap::CompleteLocked(std::unique_ptr<SpectrumBlock> block) {
  const int result = engine::audio::AnalyseWindow(channels_, bytesPerSample_ * 8, window_.data(), windowBytes_, kind_,
                                                  block->bars.data(), static_cast<int>(block->bars.size()), maxHeight_);
  if (result < 0) return;
  // The delivery thread waits for the oldest row's moment; only a row that becomes the oldest
  // needs to wake it.
  const bool becomesOldest = !waitingFor_ && pending_.empty();
  if (waiting_ != nullptr && pending_.size() >= kMaxPacedRows) pending_.pop_front();  // a client that stopped taking
  pending_.push_back(std::move(block));
  if (becomesOldest) wake_.Set();
}

void CPcmTap::Feed(DWORD playTime, const void* pcm, std::size_t length) {
  CAutoLock lock(&lock_);
  if (callback_ == nullptr || windowBytes_ == 0 || pcm == nullptr) return;
  const auto* data = static_cast<const std::uint8_t*>(pcm);
  const std::uint64_t bytesPerSecond = std::uint64_t(rate_) * channels_ * bytesPerSample_;

  if (filling_) {
    const std::size_t n = std::min<std::size_t>(windowBytes_ - fill_, length);
    std::memcpy(window_.data() + fill_, data, n);
    fill_ += n;
    if (fill_ == windowBytes_) {
      fill_ = 0;
      CompleteLocked(std::move(filling_));
    }
  }

  std::uint64_t o = 0;
  if (skip_ != 0) {
    const std::uint64_t gapLeft = stepBytes_ - skip_;
    if (length < gapLeft) {
      skip_ += length;
      return;
    }
    o = gapLeft;
    skip_ = 0;
  }
  while (o < length) {
    const std::uint64_t remaining = length - o;
    if (remaining < stepBytes_) skip_ += remaining;
    auto block = NewBlockLocked(playTime + static_cast<DWORD>(o * 1000 / bytesPerSecond));
    if (remaining < windowBytes_) {
      std::memcpy(window_.data(), data + o, remaining);
      fill_ = remaining;
      filling_ = std::move(block);
    } else {
      std::memcpy(window_.data(), data + o, windowBytes_);
      CompleteLocked(std::move(block));
    }
    o += stepBytes_;
  }
}

void CPcmTap::DeliveryThread() {
  platform::RaiseCurrentThreadPriority();
  DWORD timeout = INFINITE;
  for (;;) {
    wake_.Wait(timeout, kRowLateMs);
    if (exit_.load()) return;
    std::unique_ptr<SpectrumBlock> due;
    Delivery delivery;
    SpectrumRowsWaiting waiting = nullptr;
    void* waitingUser = nullptr;
    {
      CAutoLock lock(&lock_);
      if (waiting_ != nullptr) {
        // Paced: the client takes the rows; it is only told when rows start waiting.
        if (!pending_.empty() && !rowsNoticed_) {
          rowsNoticed_ = true;
          waiting = waiting_;
          waitingUser = waitingUser_;
        }
      } else if (waitingFor_ && MsUntil(waitingFor_->playTime, timeGetTime()) <= 0) {
        due = std::move(waitingFor_);
        delivery = {callback_, user_, kind_, barCount_, maxHeight_};
      }
    }
    // The client's code runs without the lock: it may configure the tap again or wait for
    // a thread that does, and a slow callback never holds up the sound feeding the tap.
    if (waiting != nullptr) waiting(waitingUser);
    if (due && delivery.callback)
      delivery.callback(delivery.kind, delivery.barCount, delivery.maxHeight, due->bars.data(), delivery.user);
    CAutoLock lock(&lock_);
    if (waiting_ != nullptr) {
      timeout = INFINITE;
      continue;
    }
    if (!waitingFor_ && !pending_.empty()) {
      waitingFor_ = std::move(pending_.front());
      pending_.pop_front();
    }
    if (!waitingFor_) {
      timeout = INFINITE;
      continue;
    }
    timeout = static_cast<DWORD>(std::max<std::int32_t>(0, MsUntil(waitingFor_->playTime, timeGetTime())));
  }
}
