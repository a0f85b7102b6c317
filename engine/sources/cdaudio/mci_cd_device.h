// A player's handle on the shared CD audio device of a drive, in the terms the players
// use: tracks, milliseconds, modes.
#pragma once

#include <memory>
#include <string>

#include "platform/base/win_types.h"
#include "platform/disc/cd_audio_device.h"

enum CdDeviceMode : int {
  kCdModeNotOpen = 1,
  kCdModeQueryFailed = 2,
  kCdModePlaying = 3,
  kCdModeOther = 4,
};

class CMciCdDevice {
 public:
  CMciCdDevice() = default;
  ~CMciCdDevice() { Close(); }
  CMciCdDevice(const CMciCdDevice&) = delete;
  CMciCdDevice& operator=(const CMciCdDevice&) = delete;

  // Opens the drive a text names ("E:\", "E:\Track02.cda"). Stays open only when the drive
  // holds a disc with an audio track.
  bool Open(const char* driveText);
  // False once the disc opened has left the drive (taken out, door opened, another disc):
  // playback stops there, and the handle plays nothing more, as a drive without its disc.
  // The drive is asked again only after kDiscCheckMs.
  bool DiscPresent();
  static constexpr DWORD kDiscCheckMs = 250;
  bool IsOpen() const { return device_ != nullptr; }
  // Closes; pauses playback only when this handle started it.
  void Close();

  int TrackCount() const { return trackCount_; }
  bool IsAudioTrack(int n) const;
  // Plays track n up to the next track (the last one to the end of its audio).
  bool PlayTrack(int n);
  // Goes on from where playback paused or stopped, to the current track's end.
  bool Resume();
  bool Pause();
  // Plays the current track from ms.
  bool SeekInTrack(int ms);
  // The heard position: its track and whole seconds in it (in ms).
  bool GetPosition(int* ms, int* track);
  // Whole seconds of track n in ms; 0 when there is no such track.
  int TrackLength(int n) const;
  int CurrentTrack();
  void SetCurrentTrack(int n) { currentTrack_ = n; }
  int GetMode();

  // Whether a drive's disc has an audio track, from its table of contents (no device is
  // opened, so a drive that plays is not disturbed).
  static bool IsAudioDisc(const char* driveText);

 private:
  const platform::disc::DiscTrack* Track(int n) const;
  // One past the last sector track n plays.
  std::int32_t TrackEnd(int n) const;
  bool PlayFrom(int n, std::int32_t sector);

  std::shared_ptr<platform::disc::CdAudioDevice> device_;
  char letter_ = 0;
  std::string medium_;  // what the drive held when opened
  bool removed_ = false;
  DWORD presentTick_ = 0;  // when the disc was last found in the drive
  int currentTrack_ = 0;
  int trackCount_ = 0;
};
