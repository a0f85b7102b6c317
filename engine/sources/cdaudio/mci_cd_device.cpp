/*
 * Wraps a drive's shared CD audio device for one player and keeps all playback inside single
 * tracks. Open checks the drive and disc and records a snapshot of the medium. Each play call then
 * goes through DiscPresent, which compares the drive with that snapshot and, once they differ,
 * stops the device and refuses playback for good. PlayFrom plays from a sector up to TrackEnd and
 * only then records the current track, which Resume and SeekInTrack build on.
 */
#include "engine/sources/cdaudio/mci_cd_device.h"

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/disc/disc_probe.h"
#include "platform/disc/disc_watcher.h"

using platform::disc::CdAudioMode;

// Closing first means a failed open leaves the handle closed rather than still holding the
// previous drive.
bool CMciCdDevice::Open(const char* driveText) {
  Close();
  if (driveText == nullptr) return false;
  const auto letter = platform::disc::DriveLetterOf(driveText);
  const auto drive = letter ? platform::disc::FindDrive(*letter) : std::nullopt;
  if (!drive) {
    MORVANE_LOG(engine, Error, "CD audio %s: no such drive", driveText);
    return false;
  }
  auto device = platform::disc::CdAudioDevice::OpenShared(*drive);
  if (!device || !device->Layout().HasAudioTrack()) {
    MORVANE_LOG(engine, Error, "CD audio %s: %s", driveText, device ? "the disc has no audio track" : "no disc can be read");
    return false;
  }
  device_ = std::move(device);
  letter_ = *letter;
  // The snapshot that DiscPresent later compares the drive against to notice a different or
  // missing disc.
  medium_ = platform::disc::SnapshotOfTable({*drive})[*letter];
  removed_ = false;
  presentTick_ = GetTickCount();
  trackCount_ = 0;
  // Holds the highest track number capped at 99, not the number of entries: a layout with tracks 2
  // and 3 also gives 3.
  for (const auto& track : device_->Layout().tracks) trackCount_ = std::max(trackCount_, std::min(track.number, 99));
  return true;
}

void CMciCdDevice::Close() {
  if (device_) device_->Release(this);
  device_.reset();
  trackCount_ = 0;
  currentTrack_ = 0;
}

bool CMciCdDevice::DiscPresent() {
  if (!device_ || removed_) return false;
  const DWORD now = GetTickCount();
  // Unsigned subtraction keeps this right when GetTickCount wraps; within kDiscCheckMs of the last
  // good check the drive is not asked again.
  if (now - presentTick_ < kDiscCheckMs) return true;
  const auto drive = platform::disc::FindDrive(letter_);
  if (drive && platform::disc::SnapshotOfTable({*drive})[letter_] == medium_) {
    presentTick_ = now;
    return true;
  }
  // Only a new Open clears removed_, so a disc put back later still counts as gone for this
  // handle.
  removed_ = true;
  device_->Stop();
  return false;
}

const platform::disc::DiscTrack* CMciCdDevice::Track(int n) const {
  return device_ ? device_->Layout().Find(n) : nullptr;
}

bool CMciCdDevice::IsAudioTrack(int n) const {
  const auto* track = Track(n);
  return track != nullptr && track->IsAudio();
}

// Needs device_ to be open. It returns 0 when track n is not in the layout.
std::int32_t CMciCdDevice::TrackEnd(int n) const {
  const auto& layout = device_->Layout();
  for (std::size_t i = 0; i < layout.tracks.size(); ++i)
    if (layout.tracks[i].number == n) return layout.EndOf(i);
  return 0;
}

bool CMciCdDevice::PlayFrom(int n, std::int32_t sector) {
  if (!IsAudioTrack(n) || !DiscPresent()) return false;
  if (!device_->Play(sector, TrackEnd(n), this)) return false;
  // The current track changes only after the device accepted the play, so a refused play keeps the
  // old one.
  currentTrack_ = n;
  return true;
}

bool CMciCdDevice::PlayTrack(int n) { return IsAudioTrack(n) && PlayFrom(n, Track(n)->startSector); }

bool CMciCdDevice::Resume() {
  if (!DiscPresent()) return false;
  if (device_->Mode() == CdAudioMode::Paused) return device_->Resume();
  int ms = 0, track = 0;
  // With no position, or with the drive now on another track, the current track restarts from its
  // start.
  if (!GetPosition(&ms, &track) || track != currentTrack_) return PlayTrack(currentTrack_);
  const auto position = device_->Position();
  return SeekInTrack(static_cast<int>(std::max<std::int64_t>(0, position->msInTrack)));
}

bool CMciCdDevice::Pause() { return device_ && device_->Pause(); }

bool CMciCdDevice::SeekInTrack(int ms) {
  if (!device_ || currentTrack_ == 0 || ms < 0 || !IsAudioTrack(currentTrack_)) return false;
  const std::int32_t start = Track(currentTrack_)->startSector;
  // At 75 frames per second, ms 2600 gives 195 sectors past the start. The min clamps a seek past
  // the end onto TrackEnd, where nothing more plays.
  const std::int32_t sector =
      std::min<std::int64_t>(start + std::int64_t{ms} * platform::disc::kCdFramesPerSecond / 1000, TrackEnd(currentTrack_));
  return PlayFrom(currentTrack_, static_cast<std::int32_t>(sector));
}

bool CMciCdDevice::GetPosition(int* ms, int* track) {
  if (!device_) return false;
  const auto position = device_->Position();
  if (!position) {
    // Nothing played yet: the start of the first track.
    *track = device_->Layout().tracks.front().number;
    *ms = 0;
    return true;
  }
  *track = position->track;
  *ms = static_cast<int>(std::max<std::int64_t>(0, position->msInTrack) / 1000 * 1000);
  return true;
}

int CMciCdDevice::TrackLength(int n) const {
  const auto* track = Track(n);
  if (!track) return 0;
  const std::int32_t sectors = TrackEnd(n) - track->startSector;
  // Seconds are truncated before scaling: 900 sectors give 12000 ms, and 950 give 12000 too.
  return sectors / platform::disc::kCdFramesPerSecond * 1000;
}

int CMciCdDevice::CurrentTrack() {
  int ms = 0, track = 0;
  return GetPosition(&ms, &track) ? track : 0;
}

int CMciCdDevice::GetMode() {
  if (!device_) return kCdModeNotOpen;
  if (!DiscPresent()) return kCdModeOther;
  // Paused and stopped both answer kCdModeOther; only a playing device gives kCdModePlaying.
  return device_->Mode() == CdAudioMode::Playing ? kCdModePlaying : kCdModeOther;
}

bool CMciCdDevice::IsAudioDisc(const char* driveText) {
  return driveText != nullptr && platform::disc::DriveHasAudioTrack(driveText);
}
