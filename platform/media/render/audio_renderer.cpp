#include "platform/media/render/audio_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio/volume.h"
#include "platform/base/shared_wakeups.h"
#include "platform/media/graph/system_clock.h"

namespace {
// A block starting at most this long after the end of the sound written follows on from it.
constexpr REFERENCE_TIME kFollowOnSlack = 200'000;
// The first block, and one after a gap, is written this long before its time.
constexpr REFERENCE_TIME kLeadAfterGap = 500'000;
// A block that follows on is written whatever the clock says: the output, which holds a
// fraction of a second, takes it when it has room.
constexpr REFERENCE_TIME kPacedByOutput = 10 * 10'000'000LL;
// Blocks go to the output whole; long ones in parts of at least this many milliseconds. A
// writer that finds the output full waits until it has room for this much (the output holds
// twice as much), so one wake-up writes several short blocks.
constexpr std::size_t kWritePartMs = 100;
// The output holds plenty when the writer sleeps: its waits may end this much late, sharing
// another thread's wake-up (shared_wakeups.h) instead of firing a timer of their own.
constexpr auto kLate = std::chrono::milliseconds(15);
// An output whose played count does not move for this long while playing out is given up.
constexpr auto kStallTime = std::chrono::seconds(2);
}  // namespace

DWORD VolumeWordsFor(LONG volume, LONG balance) {
  volume = std::clamp<LONG>(volume, -10000, 0);
  balance = std::clamp<LONG>(balance, -10000, 10000);
  auto gain = [](LONG hundredthsDb) { return hundredthsDb <= -10000 ? 0.0 : std::pow(10.0, hundredthsDb / 2000.0); };
  const double amp = gain(volume);
  const double left = amp * (balance > 0 ? gain(-balance) : 1.0);
  const double right = amp * (balance < 0 ? gain(balance) : 1.0);
  auto word = [](double g) { return static_cast<DWORD>(std::lround(std::clamp(g, 0.0, 1.0) * 0xFFFF)); };
  return word(left) | (word(right) << 16);
}

CAudioRenderer::CAudioRenderer() : CBaseRenderer("Audio Renderer", CLSID_AudioRenderer) {}

CAudioRenderer::~CAudioRenderer() { OnStopStreaming(); }

HRESULT CAudioRenderer::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IBasicAudio) {
    *out = static_cast<IBasicAudio*>(this);
    AddRef();
    return S_OK;
  }
  if (iid == IID_IReferenceClock) {
    *out = static_cast<IReferenceClock*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseRenderer::QueryOther(iid, out);
}

HRESULT CAudioRenderer::CheckMediaType(const CMediaType& mt) {
  const WAVEFORMATEX* wf = mt.Wave();
  if (mt.majortype != MEDIATYPE_Audio || mt.subtype != MEDIASUBTYPE_PCM || !wf || wf->wFormatTag != WAVE_FORMAT_PCM)
    return VFW_E_TYPE_NOT_ACCEPTED;
  const int bits = wf->wBitsPerSample;
  if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || wf->nChannels < 1 || wf->nChannels > 2 ||
      wf->nSamplesPerSec < 1000 || wf->nSamplesPerSec > 384000)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CAudioRenderer::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = CMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  return S_OK;
}

REFERENCE_TIME CAudioRenderer::RenderLead(REFERENCE_TIME start) const {
  const REFERENCE_TIME end = writtenUntil_.load();
  return end >= 0 && start <= end + kFollowOnSlack ? kPacedByOutput : kLeadAfterGap;
}

void CAudioRenderer::OnStartStreaming() {
  const WAVEFORMATEX* wf = Input()->CurrentMediaType().Wave();
  if (!wf) return;
  format_.rate = wf->nSamplesPerSec;
  format_.channels = wf->nChannels;
  format_.bitsPerSample = wf->wBitsPerSample == 8 ? 8 : 16;
  std::string error;
  auto sink = platform::audio::OpenSink(platform::audio::SinkSpecFromEnvironment(), format_, &error);
  platform::MutexLock lock(sinkMutex_);
  sink_ = std::move(sink);
  framesWritten_ = 0;
  if (sink_) sink_->SetPaused(true);
  abort_ = false;
  writtenUntil_ = -1;
  platform::MutexLock clock(clockMutex_);
  firstWritten_ = -1;
}

void CAudioRenderer::OnStopStreaming() {
  Abort();
  platform::MutexLock lock(sinkMutex_);
  if (sink_) sink_->Drop();
  sink_.reset();
  framesWritten_ = 0;
}

void CAudioRenderer::OnFlush() {
  Abort();
  platform::MutexLock lock(sinkMutex_);
  if (sink_) sink_->Drop();
  framesWritten_ = 0;
  platform::MutexLock clock(clockMutex_);
  firstWritten_ = -1;
}

void CAudioRenderer::OnEndOfStream() { PlayOut(); }

void CAudioRenderer::PlayOut() {
  std::uint64_t lastPlayed = 0;
  auto lastProgress = std::chrono::steady_clock::now();
  for (;;) {
    std::uint64_t left = 0;
    {
      platform::MutexLock lock(sinkMutex_);
      if (!sink_) return;
      sink_->Drain();
      const std::uint64_t played = sink_->PlayedFrames();
      if (played >= framesWritten_) return;
      left = framesWritten_ - played;
      if (played != lastPlayed) {
        lastPlayed = played;
        lastProgress = std::chrono::steady_clock::now();
      }
    }
    platform::MutexLock lock(abortMutex_);
    if (abort_) return;
    if (writerPaused_) {
      lock.Wait(abortCv_, [this]() REQUIRES(abortMutex_) { return abort_.load() || !writerPaused_; });
      lastProgress = std::chrono::steady_clock::now();
      continue;
    }
    if (std::chrono::steady_clock::now() - lastProgress > kStallTime) return;
    const auto ms = static_cast<long>(std::clamp<std::uint64_t>(left * 1000 / format_.rate + 1, 1, 20));
    platform::WaitSharing(lock, abortCv_, platform::WakeClock::now() + std::chrono::milliseconds(ms), kLate,
                          [this]() REQUIRES(abortMutex_) { return abort_.load() || writerPaused_; });
  }
}

HRESULT CAudioRenderer::GetTime(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  platform::MutexLock lock(clockMutex_);
  const REFERENCE_TIME now = MonotonicReferenceTime() + clockOffset_;
  lastClockTime_ = std::max(lastClockTime_, now);
  *time = lastClockTime_;
  return S_OK;
}

void CAudioRenderer::SteerClock() {
  if (CurrentState() != State_Running) return;
  std::uint64_t played = 0;
  {
    platform::MutexLock lock(sinkMutex_);
    if (!sink_) return;
    played = sink_->PlayedFrames();
  }
  platform::MutexLock lock(clockMutex_);
  if (firstWritten_ < 0 || played < format_.rate / 5) return;  // let the output settle first
  const REFERENCE_TIME heard = firstWritten_ + static_cast<REFERENCE_TIME>(played * 10'000'000 / format_.rate);
  const REFERENCE_TIME clockStream = MonotonicReferenceTime() + clockOffset_ - StartTime();
  const REFERENCE_TIME error = heard - clockStream;
  // Small, smoothed corrections; a jump (an underrun, a stall) is not followed.
  if (error > -5'000'000 && error < 5'000'000) clockOffset_ += error / 32;
}

HRESULT CAudioRenderer::Pause() {
  const HRESULT hr = CBaseRenderer::Pause();
  {
    platform::MutexLock lock(sinkMutex_);
    if (sink_) sink_->SetPaused(true);
  }
  SetWriterPaused(true);
  return hr;
}

HRESULT CAudioRenderer::Run(REFERENCE_TIME start) {
  if (CurrentState() == State_Stopped) Pause();
  // The output runs first: an end of stream held while paused is reported by the base's Run
  // once the output has played out.
  {
    platform::MutexLock lock(sinkMutex_);
    if (sink_) sink_->SetPaused(false);
  }
  SetWriterPaused(false);
  return CBaseRenderer::Run(start);
}

HRESULT CAudioRenderer::DoRenderSample(IMediaSample* sample) {
  abort_ = false;
  if (Input()->SegmentRate() != 1.0) {  // other rates play muted, paced by the clock
    writtenUntil_ = -1;
    return S_OK;
  }
  const WAVEFORMATEX* wf = Input()->CurrentMediaType().Wave();
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const std::size_t bytes = static_cast<std::size_t>(std::max<LONG>(sample->GetActualDataLength(), 0));
  const std::size_t inBytes = wf->wBitsPerSample / 8;
  const std::size_t channels = wf->nChannels;
  // Whole frames inside the sample only, however wide the format says a frame is.
  const std::size_t stride = std::max<std::size_t>(wf->nBlockAlign, channels * inBytes);
  const std::size_t frames = bytes / stride;
  if (frames == 0) return S_OK;
  // 24- and 32-bit samples are played as their top 16 bits; padding after a frame is dropped.
  const std::size_t outBytes = std::min<std::size_t>(inBytes, 2);
  if (stride == channels * outBytes) {
    scratch_.assign(data, data + frames * stride);
  } else {
    scratch_.resize(frames * channels * outBytes);
    BYTE* out = scratch_.data();
    for (std::size_t f = 0; f < frames; ++f)
      for (std::size_t c = 0; c < channels; ++c, out += outBytes)
        std::memcpy(out, data + f * stride + c * inBytes + (inBytes - outBytes), outBytes);
  }
  // The process's wave-output level and balance apply to every sound the program plays.
  const DWORD words = platform::audio::CombineVolumes(VolumeWordsFor(volume_, balance_), platform::audio::GetProcessVolume());
  if (words != platform::audio::kFullVolume)
    platform::audio::ApplyVolume(scratch_.data(), frames, format_, words);
  {
    // The output plays what it gets at once: the first sound is heard from now on.
    platform::MutexLock clock(clockMutex_);
    if (firstWritten_ < 0) firstWritten_ = MonotonicReferenceTime() + clockOffset_ - StartTime();
  }
  // Without an output (none could be opened) nothing paces the blocks but the clock.
  const bool written = Write(scratch_.data(), frames);
  REFERENCE_TIME start = 0, stop = 0;
  const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
  {
    // Under the lock an abort (flush, stop) takes to forget what was written.
    platform::MutexLock lock(abortMutex_);
    if (!abort_) writtenUntil_ = written && timed ? stop : -1;
  }
  SteerClock();
  return S_OK;
}

bool CAudioRenderer::Write(const BYTE* data, std::size_t frames) {
  const std::size_t frameBytes = format_.FrameBytes();
  const std::size_t part = std::max<std::size_t>(format_.rate * kWritePartMs / 1000, 1);
  while (frames > 0 && !abort_) {
    const std::size_t least = std::min(frames, part);
    std::size_t room = 0;
    {
      platform::MutexLock lock(sinkMutex_);
      if (!sink_) return false;
      room = sink_->WritableFrames();
      if (room >= least) {
        const std::size_t n = sink_->Write(data, std::min(room, frames));
        framesWritten_ += n;
        data += n * frameBytes;
        frames -= n;
        if (n > 0) continue;
        room = 0;  // the output takes nothing now (paused): wait as if full
      }
    }
    // Every wake-up costs far more than copying a block: wait for room for this block and
    // the next ones like it.
    WaitForRoom(std::max(least, part), room);
  }
  return frames == 0;
}

void CAudioRenderer::WaitForRoom(std::size_t wanted, std::size_t room) {
  // The output frees room as it plays: sleep about as long as playing the shortfall takes.
  const std::size_t shortfall = wanted > room ? wanted - room : 1;
  const auto ms = static_cast<long>(std::clamp<std::size_t>(shortfall * 1000 / format_.rate + 1, 1, 100));
  platform::MutexLock lock(abortMutex_);
  if (writerPaused_) {
    lock.Wait(abortCv_, [this]() REQUIRES(abortMutex_) { return abort_.load() || !writerPaused_; });
    return;
  }
  platform::WaitSharing(lock, abortCv_, platform::WakeClock::now() + std::chrono::milliseconds(ms), kLate,
                        [this]() REQUIRES(abortMutex_) { return abort_.load() || writerPaused_; });
}

void CAudioRenderer::SetWriterPaused(bool paused) {
  {
    platform::MutexLock lock(abortMutex_);
    writerPaused_ = paused;
  }
  abortCv_.notify_all();
}

void CAudioRenderer::Abort() {
  {
    platform::MutexLock lock(abortMutex_);
    abort_ = true;
    writtenUntil_ = -1;
  }
  abortCv_.notify_all();
}

HRESULT CAudioRenderer::put_Volume(LONG volume) {
  if (volume < -10000 || volume > 0) return E_INVALIDARG;
  volume_ = volume;
  return S_OK;
}

HRESULT CAudioRenderer::get_Volume(LONG* volume) {
  if (!volume) return E_POINTER;
  *volume = volume_;
  return S_OK;
}

HRESULT CAudioRenderer::put_Balance(LONG balance) {
  if (balance < -10000 || balance > 10000) return E_INVALIDARG;
  balance_ = balance;
  return S_OK;
}

HRESULT CAudioRenderer::get_Balance(LONG* balance) {
  if (!balance) return E_POINTER;
  *balance = balance_;
  return S_OK;
}
