/*
 * Plays an audio CD through a CMciCdDevice. The player keeps the current track, its length, a
 * saved pause position and a state, and posts a notify event for every change. The "disk:" address
 * names the drive. Open must succeed before the other operations, which answer kPlayerNotNow
 * without media. Track ends and changes are not pushed by the device: CheckProgress, run from
 * GetPosition, polls the drive and either adopts a new track or applies the play mode.
 * CCdaFilePlayer accepts a "file:" path ending in two digits and ".cda", opens that disc, and
 * starts that track on its first Play.
 */
#include "engine/sources/cdaudio/cd_audio_player.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/base/clock.h"

namespace {
// For 1001 ms after PlayTrack starts a track, CheckProgress does not treat a differing track
// number from the device as a track change.
constexpr DWORD kTrackChangeGuardMs = 1001;
// Compared case-insensitively over its five characters; the text after it is the drive.
constexpr char kDiskPrefix[] = "disk:";
}  // namespace

// The no-media state is posted at construction, so the first event a reader gets is the initial
// state.
CCdAudioPlayer::CCdAudioPlayer() { Post(kEventCategoryNotify, kEventStateChanged, kStateNoMedia); }

CCdAudioPlayer::~CCdAudioPlayer() = default;

void CCdAudioPlayer::Post(int category, int code, std::intptr_t param) {
  EventQueue().Post(category, code, param, false);
}

void CCdAudioPlayer::SetState(int state) {
  state_ = state;
  Post(kEventCategoryNotify, kEventStateChanged, state);
}

int CCdAudioPlayer::Open(const char* address) {
  // A bare "disk:" (length 5) is rejected. "disk:D:" passes "D:" on as the drive text.
  if (address == nullptr || std::strlen(address) <= 5 || strncasecmp(address, kDiskPrefix, 5) != 0)
    return kPlayerBadArgument;
  return OpenDisk(address + 5);
}

int CCdAudioPlayer::OpenDisk(const char* driveText) {
  // Drops any disc already open; with none open, Close answers kPlayerNotNow, which is ignored. If
  // the new device fails to open, the player is left with no media.
  Close(0);
  auto device = std::make_unique<CMciCdDevice>();
  if (!device->Open(driveText)) return kPlayerFailed;
  device_ = std::move(device);
  if (device_->GetMode() == kCdModePlaying) {
    // Adopts playback already running on the drive (started by another player here).
    currentTrack_ = device_->CurrentTrack();
    trackLengthMs_ = device_->TrackLength(currentTrack_);
    device_->SetCurrentTrack(currentTrack_);
  } else {
    currentTrack_ = 0;
    trackLengthMs_ = 0;
  }
  // -1 means no saved pause position.
  pausedPositionMs_ = -1;
  Post(kEventCategoryNotify, kEventMediaChanged);
  // Stopped rather than Playing, so CheckProgress does not take the idle drive for a finished
  // track.
  SetState(kStateStopped);
  return kPlayerOk;
}

// Before any track has been chosen, the first audio track is played. A position saved while paused
// is applied by seeking there instead of resuming, so a seek made during the pause takes effect.
int CCdAudioPlayer::StartOrResume() {
  if (currentTrack_ == 0) return PlayTrack(0, FirstAudioTrack());
  if (pausedPositionMs_ >= 0) {
    const int at = pausedPositionMs_;
    pausedPositionMs_ = -1;
    if (!device_->SeekInTrack(at)) return kPlayerFailed;
  } else if (!device_->Resume()) {
    return kPlayerFailed;
  }
  SetState(kStatePlaying);
  Post(kEventCategoryNotify, kEventRateChanged, kRateNormal);
  return kPlayerOk;
}

int CCdAudioPlayer::Play(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  const int mode = device_->GetMode();
  // Refused while already playing. A nonzero q only asks whether Play would be accepted.
  if (mode == kCdModeNotOpen || mode == kCdModePlaying) return kPlayerNotNow;
  if (q) return kPlayerOk;
  return StartOrResume();
}

int CCdAudioPlayer::Pause(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  const int mode = device_->GetMode();
  if (mode == kCdModeNotOpen) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // Pause toggles: from Playing it pauses; from Paused or Stopped it goes through StartOrResume.
  if (mode == kCdModePlaying) {
    if (!device_->Pause()) return kPlayerFailed;
    SetState(kStatePaused);
    Post(kEventCategoryNotify, kEventRateChanged, kRatePaused);
    return kPlayerOk;
  }
  return StartOrResume();
}

int CCdAudioPlayer::Close(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  device_.reset();
  // The queue is emptied first, so after a Close a reader sees only the no-media state and the
  // media change.
  EventQueue().Clear();
  SetState(kStateNoMedia);
  Post(kEventCategoryNotify, kEventMediaChanged);
  currentTrack_ = 0;
  trackLengthMs_ = 0;
  pausedPositionMs_ = -1;
  return kPlayerOk;
}

int CCdAudioPlayer::SeekBackward(int q, int seconds) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  // Negative seconds count as 0. While paused, only the saved position moves; the device position
  // is read only when none is saved. For example, paused at 30000 ms with seconds 10 gives 20000,
  // and the result never goes below 0.
  const int step = std::max(0, seconds) * 1000;
  if (state_ == kStatePaused) {
    int track = 0;
    if (pausedPositionMs_ < 0 && !device_->GetPosition(&pausedPositionMs_, &track)) return kPlayerFailed;
    pausedPositionMs_ = std::max(0, pausedPositionMs_ - step);
    return kPlayerOk;
  }
  int ms = 0, track = 0;
  if (!device_->GetPosition(&ms, &track)) return kPlayerFailed;
  return device_->SeekInTrack(std::max(0, ms - step)) ? kPlayerOk : kPlayerFailed;
}

int CCdAudioPlayer::SeekForward(int q, int seconds) {
  if (!HasMedia()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  const int step = std::max(0, seconds) * 1000;
  if (state_ == kStatePaused) {
    int track = 0;
    if (pausedPositionMs_ < 0 && !device_->GetPosition(&pausedPositionMs_, &track)) return kPlayerFailed;
    // The result is clamped to the track length. With a track of 180000 ms, 175000 + 10000 gives
    // 180000.
    pausedPositionMs_ = std::min(trackLengthMs_, pausedPositionMs_ + step);
    return kPlayerOk;
  }
  int ms = 0, track = 0;
  if (!device_->GetPosition(&ms, &track)) return kPlayerFailed;
  return device_->SeekInTrack(std::min(trackLengthMs_, ms + step)) ? kPlayerOk : kPlayerFailed;
}

int CCdAudioPlayer::GetDuration(int* ms) {
  if (!HasMedia()) return kPlayerNotNow;
  if (ms == nullptr) return kPlayerBadArgument;
  *ms = trackLengthMs_;
  return kPlayerOk;
}

int CCdAudioPlayer::GetPosition(int* ms) {
  if (!HasMedia()) return kPlayerNotNow;
  if (ms == nullptr) return kPlayerBadArgument;
  CheckProgress();
  if (!device_) return kPlayerFailed;  // CheckProgress found the disc gone
  if (state_ == kStatePaused && pausedPositionMs_ >= 0) {
    *ms = pausedPositionMs_;
    return kPlayerOk;
  }
  int track = 0;
  return device_->GetPosition(ms, &track) ? kPlayerOk : kPlayerFailed;
}

int CCdAudioPlayer::SetPosition(int q, int ms) {
  if (!HasMedia()) return kPlayerNotNow;
  // Checked against the current track's length before the q test, so an out-of-range query also
  // reports kPlayerBadArgument.
  if (ms < 0 || ms > trackLengthMs_) return kPlayerBadArgument;
  if (q) return kPlayerOk;
  if (state_ == kStatePaused) {
    pausedPositionMs_ = ms;
    return kPlayerOk;
  }
  return device_->SeekInTrack(ms) ? kPlayerOk : kPlayerFailed;
}

int CCdAudioPlayer::GetState(int* state) {
  if (state == nullptr) return kPlayerBadArgument;
  *state = state_;
  return kPlayerOk;
}

int CCdAudioPlayer::SetRate(int q, int code) {
  if (!HasMedia()) return kPlayerNotNow;
  // Only the paused and normal codes are accepted; any other rate answers kPlayerNotNow.
  if (!device_ || device_->GetMode() == kCdModeNotOpen || (code != kRatePaused && code != kRateNormal))
    return kPlayerNotNow;
  if (q) return kPlayerOk;
  if (code == kRatePaused) {
    if (device_->GetMode() != kCdModePlaying) return kPlayerOk;
    if (!device_->Pause()) return kPlayerFailed;
    SetState(kStatePaused);
    Post(kEventCategoryNotify, kEventRateChanged, kRatePaused);
    return kPlayerOk;
  }
  // The normal rate goes through Play(0), which resumes or starts; when already playing, nothing
  // is done.
  return state_ == kStatePlaying ? kPlayerOk : Play(0);
}

int CCdAudioPlayer::GetRate(int* code) {
  if (!HasMedia()) return kPlayerNotNow;
  if (code == nullptr) return kPlayerBadArgument;
  *code = state_ == kStatePaused ? kRatePaused : kRateNormal;
  return kPlayerOk;
}

int CCdAudioPlayer::HasVideo(int* value) {
  if (!HasMedia()) return kPlayerNotNow;
  if (value == nullptr) return kPlayerBadArgument;
  *value = 0;
  return kPlayerOk;
}

int CCdAudioPlayer::HasAudio(int* value) {
  if (!HasMedia()) return kPlayerNotNow;
  if (value == nullptr) return kPlayerBadArgument;
  *value = 1;
  return kPlayerOk;
}

int CCdAudioPlayer::Previous(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  // At or before the first audio track there is no previous track.
  if (currentTrack_ <= FirstAudioTrack()) return kPlayerNotNow;
  if (q) return kPlayerOk;
  return PlayTrack(0, currentTrack_ - 1);
}

int CCdAudioPlayer::Next(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  // A trailing data track is no next track: the last audio track answers as the last track.
  if (!device_->IsAudioTrack(currentTrack_ + 1)) return kPlayerNotNow;
  if (q) return kPlayerOk;
  return PlayTrack(0, currentTrack_ + 1);
}

// The title argument is ignored. The count includes every track on the disc, data tracks too.
int CCdAudioPlayer::GetChapterInfo(int, int* count, int* current) {
  if (!HasMedia()) return kPlayerNotNow;
  if (count) *count = device_->TrackCount();
  if (current) *current = currentTrack_;
  return kPlayerOk;
}

// The title argument is ignored; n is the track number.
int CCdAudioPlayer::PlayChapter(int q, int, int n) { return PlayTrack(q, n); }

int CCdAudioPlayer::PlayTrack(int q, int n) {
  if (!HasMedia()) return kPlayerNotNow;
  // n must be between 1 and the track count and must be an audio track.
  if (n < 1 || n > device_->TrackCount() || !device_->IsAudioTrack(n)) return kPlayerFailed;  // data never plays
  if (q) return kPlayerOk;
  pausedPositionMs_ = -1;
  currentTrack_ = n;
  trackLengthMs_ = device_->TrackLength(n);
  // Starts the window in which CheckProgress ignores a track number that differs from the new one.
  trackStartTick_ = GetTickCount();
  if (!device_->PlayTrack(n)) return kPlayerFailed;
  Post(kEventCategoryNotify, kEventMediaChanged);
  SetState(kStatePlaying);
  Post(kEventCategoryNotify, kEventRateChanged, kRateNormal);
  return kPlayerOk;
}

int CCdAudioPlayer::SetPlayMode(int mode) {
  // Any value is stored. Values outside the four modes in TrackEnded make a track end post
  // nothing.
  playMode_ = mode;
  return kPlayerOk;
}

int CCdAudioPlayer::GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) {
  // A negative timeout waits 0 ms. Only S_OK from the queue maps to kPlayerOk.
  return EventQueue().Get(category, code, param, static_cast<DWORD>(std::max(0, timeoutMs))) == S_OK ? kPlayerOk
                                                                                                 : kPlayerFailed;
}

int CCdAudioPlayer::SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) {
  // Only the queue's target changes; it works with or without a disc.
  EventQueue().SetNotifyTarget(hwnd, message, lParam);
  return kPlayerOk;
}

void CCdAudioPlayer::CheckProgress() {
  if (!HasMedia() || !device_) return;
  if (device_->GetMode() == kCdModePlaying) {
    if (state_ != kStatePlaying) {
      // Started from outside (another player on the same drive).
      SetState(kStatePlaying);
      Post(kEventCategoryNotify, kEventRateChanged, kRateNormal);
    }
    int ms = 0, track = 0;
    // The unsigned tick difference stays correct across counter wrap. Example: started at 10000
    // and now 10500 gives 500 < 1001, so nothing changes. An unreadable position or an unchanged
    // track also returns here.
    if (GetTickCount() - trackStartTick_ < kTrackChangeGuardMs || !device_->GetPosition(&ms, &track) ||
        track == currentTrack_)
      return;
    // Stopped meanwhile: the position is the end of the track played, not another track
    // (the next call handles the end).
    if (device_->GetMode() != kCdModePlaying) return;
    // When FollowsTrackChanges is false, the drive moving on to another track is reported as end
    // of media instead of adopted.
    if (!FollowsTrackChanges()) {
      Post(kEventCategoryNotify, kEventEndOfMedia);
      return;
    }
    currentTrack_ = track;
    trackLengthMs_ = device_->TrackLength(track);
    device_->SetCurrentTrack(track);
    pausedPositionMs_ = -1;
    Post(kEventCategoryNotify, kEventMediaChanged);
    SetState(kStatePlaying);
    Post(kEventCategoryNotify, kEventRateChanged, kRateNormal);
    return;
  }
  // The device is idle: a track ended only when this player was playing one (Stopped
  // after Open and Paused are not ends).
  if (state_ == kStatePlaying) TrackEnded();
}

// Chooses the track that follows a finished one by play mode. Example in wrap mode on the last
// audio track: hasNext is false, so FirstAudioTrack is played. A PlayTrack failure in any mode
// ends the media.
void CCdAudioPlayer::TrackEnded() {
  // A disc that left the drive ends where it was; no other track is tried.
  if (!FollowsTrackChanges() || !device_->DiscPresent()) {
    Post(kEventCategoryNotify, kEventEndOfMedia);
    return;
  }
  // A data track after the current one counts as no next track.
  const bool hasNext = device_->IsAudioTrack(currentTrack_ + 1);
  switch (playMode_) {
    case kDiscPlayNextThenStop:
      if (!hasNext || PlayTrack(0, currentTrack_ + 1) != kPlayerOk) Post(kEventCategoryNotify, kEventEndOfMedia);
      break;
    case kDiscPlayRepeatTrack:
      if (PlayTrack(0, currentTrack_) != kPlayerOk) Post(kEventCategoryNotify, kEventEndOfMedia);
      break;
    case kDiscPlayWrap:
      if (PlayTrack(0, hasNext ? currentTrack_ + 1 : FirstAudioTrack()) != kPlayerOk) Post(kEventCategoryNotify, kEventEndOfMedia);
      break;
    case kDiscPlayStop:
      Post(kEventCategoryNotify, kEventEndOfMedia);
      break;
    // Other mode values post nothing.
    default:
      break;
  }
}

// Example: "file:D:\Track03.cda" is 19 characters long; indexes 13 and 14 hold '0' and '3', giving
// track 3. OpenDisk receives the whole text after "file:". An address without "file:" or ".cda"
// answers kPlayerNotNow; a malformed one answers kPlayerBadArgument.
int CCdaFilePlayer::Open(const char* address) {
  if (address == nullptr) return kPlayerBadArgument;
  const std::size_t length = std::strlen(address);
  if (length < 6) return kPlayerBadArgument;
  if (strncasecmp(address, "file:", 5) != 0) return kPlayerNotNow;
  if (length < 4 || strcasecmp(address + length - 4, ".cda") != 0) return kPlayerNotNow;
  if (length < 5 + 6) return kPlayerBadArgument;  // no two digits before ".cda"
  const char tens = address[length - 6], ones = address[length - 5];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return kPlayerBadArgument;
  const int track = (tens - '0') * 10 + (ones - '0');
  // "00" names no track.
  if (track == 0) return kPlayerBadArgument;
  const int result = OpenDisk(address + 5);
  if (result != kPlayerOk) return result;
  // A disc opened without that audio track is closed again before failing.
  if (!AudioTrackExists(track)) {
    Close(0);
    return kPlayerFailed;
  }
  // Remembered for the first Play from Stopped.
  track_ = track;
  return kPlayerOk;
}

int CCdaFilePlayer::Play(int q) {
  if (!HasMedia()) return kPlayerNotNow;
  // Once playing or paused, the base class's resume and pause handling applies.
  if (State() != kStateStopped) return CCdAudioPlayer::Play(q);
  if (q) return kPlayerOk;
  return PlayTrack(0, track_);
}

// Scans from track 1 for the first audio track. When there is none, 1 is returned, which PlayTrack
// then refuses as not audio.
int CCdAudioPlayer::FirstAudioTrack() const {
  for (int n = 1; n <= device_->TrackCount(); ++n)
    if (device_->IsAudioTrack(n)) return n;
  return 1;
}

// False when no device is open.
bool CCdAudioPlayer::AudioTrackExists(int n) const { return device_ && device_->IsAudioTrack(n); }

// Each factory returns a player holding one reference, or null when allocation fails.
IVMPlayer* CreateCdAudioPlayer() { return CreatePlayerObject<CCdAudioPlayer>(); }
IVMPlayer* CreateCdaFilePlayer() { return CreatePlayerObject<CCdaFilePlayer>(); }
