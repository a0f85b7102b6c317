/*
 * Plays CD audio by streaming sectors from a CdReader into a ring of wave-output buffers filled by
 * a feeder thread. Play, Pause, Resume, Stop and Release change state under mutex_ and wake the
 * feeder. The feeder reads into a free buffer with the lock dropped, then queues it only if no
 * Play or Stop bumped generation_ in the meantime. OpenShared keeps one device per source path in
 * a process-wide map of weak pointers, so a device lives only while some opener holds it. Position
 * adds the output's reported frame count to the start of the current stretch.
 */
#include "platform/disc/cd_audio_device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>

#include "platform/audio/wave_out.h"

namespace platform::disc {
namespace {
// Each frame is 4 bytes: 16-bit samples in stereo.
constexpr std::int32_t kFramesPerSector = kCdFrameBytes / 4;
constexpr std::int32_t kSectorsPerBuffer = 15;  // 0.2 s
constexpr std::size_t kBuffers = 10;            // 2 s ahead

struct SharedDevices {
  std::mutex mutex;
  // Weak pointers keep the map from holding devices alive; an expired entry is overwritten on the
  // next open.
  std::map<std::string, std::weak_ptr<CdAudioDevice>> bySource;
};

SharedDevices& Shared() {
  static SharedDevices shared;
  return shared;
}
}  // namespace

struct CdAudioDevice::Output {
  HWAVEOUT handle = nullptr;
  std::array<WAVEHDR, kBuffers> headers{};
  std::array<bool, kBuffers> queued{};
  // One allocation is split into kBuffers equal slices, and header i points at slice i for the
  // life of the Output.
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(kBuffers * kSectorsPerBuffer * kCdFrameBytes);

  bool Open(CdAudioDevice* device) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 44100 * 4;
    // The device pointer is passed as the callback's instance value and comes back in Callback.
    if (waveOutOpen(&handle, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Callback),
                    reinterpret_cast<DWORD_PTR>(device), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
      // A null handle makes the destructor skip all cleanup.
      handle = nullptr;
      return false;
    }
    for (std::size_t i = 0; i < kBuffers; ++i) {
      headers[i].lpData = reinterpret_cast<char*>(memory.data() + i * kSectorsPerBuffer * kCdFrameBytes);
      headers[i].dwBufferLength = kSectorsPerBuffer * kCdFrameBytes;
      // Headers are prepared once and reused for every write until the destructor unprepares them.
      waveOutPrepareHeader(handle, &headers[i], sizeof(WAVEHDR));
    }
    return true;
  }
  ~Output() {
    if (!handle) return;
    // Reset first, so every queued buffer is returned before its header is unprepared.
    waveOutReset(handle);
    for (WAVEHDR& header : headers) waveOutUnprepareHeader(handle, &header, sizeof(WAVEHDR));
    waveOutClose(handle);
  }
  // A buffer is free if it was not queued since the last Play, or if the device has marked it
  // done.
  bool IsFree(std::size_t i) const { return !queued[i] || (WaveHeaderFlags(&headers[i]) & WHDR_DONE); }
  std::optional<std::size_t> FreeBuffer() const {
    for (std::size_t i = 0; i < kBuffers; ++i)
      if (IsFree(i)) return i;
    return std::nullopt;
  }
  bool AllHeard() const {
    for (std::size_t i = 0; i < kBuffers; ++i)
      if (!IsFree(i)) return false;
    return true;
  }
  static void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (message == WOM_DONE) OnBufferDone(reinterpret_cast<void*>(instance));
  }
};

std::shared_ptr<CdAudioDevice> CdAudioDevice::OpenShared(const Drive& drive) {
  if (drive.kind != MediumKind::Device && drive.kind != MediumKind::CueImage) return nullptr;
  SharedDevices& shared = Shared();
  std::lock_guard lock(shared.mutex);
  const std::string key = drive.source.string();
  // operator[] inserts an empty weak pointer for a new key, and lock() on it, or on an expired
  // one, yields null.
  if (auto existing = shared.bySource[key].lock()) {
    // The same disc still in the drive: share it.
    if (LayoutSerial(ReadDiscLayout(drive.source)) == LayoutSerial(existing->Layout())) return existing;
  }
  auto reader = OpenCdReader(drive.source, AudioReadCare::Light);
  if (!reader) return nullptr;
  auto device = Create(std::move(reader));
  shared.bySource[key] = device;
  return device;
}

std::shared_ptr<CdAudioDevice> CdAudioDevice::Create(std::unique_ptr<CdReader> reader) {
  if (!reader) return nullptr;
  std::shared_ptr<CdAudioDevice> device(new CdAudioDevice(std::move(reader)));
  // The thread keeps a raw pointer; the destructor joins it before any member is destroyed.
  device->feeder_ = std::thread([raw = device.get()] { raw->Feed(); });
  return device;
}

CdAudioDevice::CdAudioDevice(std::unique_ptr<CdReader> reader) : reader_(std::move(reader)) {}

CdAudioDevice::~CdAudioDevice() {
  {
    platform::MutexLock lock(mutex_);
    // quit_ is set under the lock so the feeder cannot miss it between its test and its wait.
    quit_ = true;
  }
  wake_.notify_all();
  if (feeder_.joinable()) feeder_.join();
  // The output is destroyed only after the feeder has stopped using it.
  output_.reset();
}

void CdAudioDevice::OnBufferDone(void* self) {
  // The sound device's thread: no lock here (Play may hold ours while it resets the output).
  static_cast<CdAudioDevice*>(self)->wake_.notify_all();
}

std::int64_t CdAudioDevice::HeardFramesLocked() {
  std::uint64_t frames = 0;
  // StopLocked resets the output before Play sets segmentStart_, so the count is taken relative to
  // the current stretch.
  if (output_) waveOutGetPositionFrames(output_->handle, &frames);
  return std::int64_t{segmentStart_} * kFramesPerSector + static_cast<std::int64_t>(frames);
}

void CdAudioDevice::StopLocked() {
  // Keeps the heard position before the reset below discards it.
  if (mode_ != CdAudioMode::Stopped) stoppedFrame_ = HeardFramesLocked();
  if (output_) waveOutReset(output_->handle);
  // The bump makes any read already in flight in Feed discard its data instead of queuing it.
  ++generation_;
  nextSector_ = endSector_ = 0;
  mode_ = CdAudioMode::Stopped;
}

bool CdAudioDevice::Play(std::int32_t from, std::int32_t to, Owner owner) {
  platform::MutexLock lock(mutex_);
  // from must be an audio sector, or equal to `to` right after an audio sector, which allows an
  // empty stretch at the end of an audio run.
  if (!IsAudioRange(Layout(), from, 1) && !(from == to && from > 0 && IsAudioRange(Layout(), from - 1, 1)))
    return false;
  if (!output_) {
    auto output = std::make_unique<Output>();
    // A failed open leaves output_ null and the playback state untouched.
    if (!output->Open(this)) return false;
    output_ = std::move(output);
  }
  StopLocked();
  segmentStart_ = nextSector_ = from;
  // The end is kept within [from, end of from's audio run]. With from 100, a run ending at 300 and
  // `to` 500, the end becomes 300; with `to` 50 it becomes 100, an empty stretch.
  endSector_ = std::clamp(to, from, std::max(from, AudioRunEnd(Layout(), from)));
  // After the reset, every buffer counts as free again.
  output_->queued.fill(false);
  // Restarting clears a pause left by Pause or Release.
  waveOutRestart(output_->handle);
  mode_ = CdAudioMode::Playing;
  owner_ = owner;
  played_ = true;
  // Unlocking before the notify lets the woken feeder take the lock at once.
  lock.Unlock();
  wake_.notify_all();
  return true;
}

bool CdAudioDevice::Pause() {
  platform::MutexLock lock(mutex_);
  if (mode_ != CdAudioMode::Playing) return false;
  // output_ exists here because Playing is only set after the output opens.
  waveOutPause(output_->handle);
  mode_ = CdAudioMode::Paused;
  return true;
}

bool CdAudioDevice::Resume() {
  platform::MutexLock lock(mutex_);
  if (mode_ != CdAudioMode::Paused) return false;
  waveOutRestart(output_->handle);
  mode_ = CdAudioMode::Playing;
  // Wakes the feeder so it refills buffers that finished while paused.
  wake_.notify_all();
  return true;
}

void CdAudioDevice::Stop() {
  platform::MutexLock lock(mutex_);
  StopLocked();
}

void CdAudioDevice::Release(Owner owner) {
  platform::MutexLock lock(mutex_);
  // A release by any other owner is ignored. Playback is paused, not stopped, so Resume can go on.
  if (owner_ != owner) return;
  owner_ = nullptr;
  if (mode_ == CdAudioMode::Playing) {
    waveOutPause(output_->handle);
    mode_ = CdAudioMode::Paused;
  }
}

CdAudioMode CdAudioDevice::Mode() {
  platform::MutexLock lock(mutex_);
  return mode_;
}

std::optional<CdPlayPosition> CdAudioDevice::Position() {
  platform::MutexLock lock(mutex_);
  if (!played_) return std::nullopt;
  // While a stretch plays, what is heard stays inside it: its last frame until it stops.
  const std::int64_t frame = mode_ == CdAudioMode::Stopped
                                 ? stoppedFrame_.value_or(0)
                                 : std::min(HeardFramesLocked(), std::int64_t{endSector_} * kFramesPerSector - 1);
  // With endSector_ 300, the heard frame is capped at 300 × kFramesPerSector − 1, inside the last
  // sector.
  const DiscLayout& layout = Layout();
  if (layout.tracks.empty()) return std::nullopt;
  const DiscTrack* track = &layout.tracks.front();
  // Takes the last track in list order whose start is at or before the frame; a frame before every
  // start falls to the first track.
  for (const DiscTrack& candidate : layout.tracks)
    if (std::int64_t{candidate.startSector} * kFramesPerSector <= frame) track = &candidate;
  CdPlayPosition position;
  position.track = track->number;
  // A frame 44100 frames after the track's start gives 1000 ms; a frame before the start gives a
  // negative value.
  position.msInTrack = (frame - std::int64_t{track->startSector} * kFramesPerSector) * 1000 / 44100;
  return position;
}

void CdAudioDevice::Feed() {
  platform::MutexLock lock(mutex_);
  while (!quit_) {
    const bool feeding = mode_ != CdAudioMode::Stopped && nextSector_ < endSector_;
    const auto free = feeding && output_ ? output_->FreeBuffer() : std::nullopt;
    if (free) {
      const std::uint64_t generation = generation_;
      const std::int32_t from = nextSector_;
      // The last buffer of a stretch may hold fewer than kSectorsPerBuffer sectors.
      const std::int32_t count = std::min(kSectorsPerBuffer, endSector_ - nextSector_);
      // The sectors are claimed before the lock drops, so the next pass reads on from there.
      nextSector_ += count;
      WAVEHDR& header = output_->headers[*free];
      auto* data = reinterpret_cast<std::uint8_t*>(header.lpData);
      // The disc read runs unlocked so that Play, Stop and Position do not wait on the drive.
      lock.Unlock();
      // An unreadable stretch of a damaged disc plays as silence.
      if (!reader_->ReadAudio(from, static_cast<std::uint32_t>(count), data))
        std::memset(data, 0, std::size_t(count) * kCdFrameBytes);
      lock.Lock();
      // After a Play or Stop during the read, the data is dropped and the buffer stays unqueued,
      // so it counts as free.
      if (generation != generation_ || quit_) continue;
      header.dwBufferLength = static_cast<DWORD>(count * kCdFrameBytes);
      // A failed write leaves the buffer unqueued and free; its sectors are not read again.
      output_->queued[*free] = waveOutWrite(output_->handle, &header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
      continue;
    }
    // Every sector has been read and every buffer heard, so playback ends with the position at the
    // stretch's end.
    if (mode_ == CdAudioMode::Playing && nextSector_ >= endSector_ && output_ && output_->AllHeard()) {
      stoppedFrame_ = std::int64_t{endSector_} * kFramesPerSector;
      mode_ = CdAudioMode::Stopped;
      continue;
    }
    // Wakes after 20 ms at most, or earlier on a finished buffer, Play, Resume or destruction.
    lock.WaitFor(wake_, std::chrono::milliseconds(20));
  }
}

}  // namespace platform::disc
