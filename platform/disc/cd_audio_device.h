// Digital playback of a drive's audio CD: sectors read through the CD reader (about 2 s
// ahead) and played through wave output at 44.1 kHz, 16-bit stereo. The position is what
// has been heard, not what was handed to the sound device. Data sectors are never played.
//
// One device per disc per process: every opener of the same drive shares it, and each
// opener is an owner that can tell whether it started what plays.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/mutex.h"
#include "platform/disc/cd_reader.h"
#include "platform/disc/drive_table.h"

namespace platform::disc {

enum class CdAudioMode { Stopped, Playing, Paused };

struct CdPlayPosition {
  int track = 0;               // the track the heard sector lies in
  std::int64_t msInTrack = 0;  // from the track's index 1 (negative in its gap)
};

class CdAudioDevice {
 public:
  using Owner = const void*;

  // The shared device of a drive's disc (a device node or a cue image); null when the
  // drive holds no CD. Opened again when the drive's disc changed since.
  static std::shared_ptr<CdAudioDevice> OpenShared(const Drive& drive);
  // A device over a reader of its own (tests, benchmarks).
  static std::shared_ptr<CdAudioDevice> Create(std::unique_ptr<CdReader> reader);
  ~CdAudioDevice();
  CdAudioDevice(const CdAudioDevice&) = delete;
  CdAudioDevice& operator=(const CdAudioDevice&) = delete;

  const DiscLayout& Layout() const { return reader_->Layout(); }

  // Plays sectors [from, to) after stopping what plays; `to` is cut at the first sector
  // that is not audio. False when `from` is not an audio sector or no sound device opens.
  bool Play(std::int32_t from, std::int32_t to, Owner owner);
  // Pauses playback (false when nothing plays).
  bool Pause();
  // Goes on after Pause, to the same end (false when not paused).
  bool Resume();
  void Stop();
  // An owner leaves: pauses playback only when this owner started it.
  void Release(Owner owner);

  CdAudioMode Mode();
  // Where playback is (or stopped); nullopt before anything played.
  std::optional<CdPlayPosition> Position();

 private:
  explicit CdAudioDevice(std::unique_ptr<CdReader> reader);
  struct Output;
  void Feed();
  void StopLocked() REQUIRES(mutex_);
  std::int64_t HeardFramesLocked() REQUIRES(mutex_);
  static void OnBufferDone(void* self);

  std::unique_ptr<CdReader> reader_;
  std::unique_ptr<Output> output_;
  platform::Mutex mutex_;
  std::condition_variable wake_;
  std::thread feeder_;
  bool quit_ GUARDED_BY(mutex_) = false;
  CdAudioMode mode_ GUARDED_BY(mutex_) = CdAudioMode::Stopped;
  Owner owner_ GUARDED_BY(mutex_) = nullptr;
  std::uint64_t generation_ GUARDED_BY(mutex_) = 0;       // bumped by every Play and Stop
  std::int32_t segmentStart_ GUARDED_BY(mutex_) = 0;      // sector where the heard count starts
  std::int32_t nextSector_ GUARDED_BY(mutex_) = 0;        // next to read
  std::int32_t endSector_ GUARDED_BY(mutex_) = 0;         // one past the last to play
  std::optional<std::int64_t> stoppedFrame_ GUARDED_BY(mutex_);  // absolute frame where playback stopped
  bool played_ GUARDED_BY(mutex_) = false;
};

}  // namespace platform::disc
