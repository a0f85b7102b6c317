// Plays a whole audio CD ("disk:X:\") track by track through the drive's CD audio device,
// moving on by the disc play mode. Track changes and ends are found when the client asks
// for the position (CheckProgress).
#pragma once

#include <memory>

#include "engine/source_base/media_player_base.h"
#include "engine/interface/player_types.h"
#include "engine/sources/cdaudio/mci_cd_device.h"

class CCdAudioPlayer : public CMediaPlayerBase {
 public:
  CCdAudioPlayer();
  ~CCdAudioPlayer() override;

  int Open(const char* address) override;
  int Play(int q) override;
  int Pause(int q) override;
  int Close(int q) override;
  int Previous(int q) override;
  int Next(int q) override;
  int SeekBackward(int q, int seconds) override;
  int SeekForward(int q, int seconds) override;
  int GetDuration(int* ms) override;
  int GetPosition(int* ms) override;
  int SetPosition(int q, int ms) override;
  int GetState(int* state) override;
  int SetRate(int q, int code) override;
  int GetRate(int* code) override;
  int HasVideo(int* value) override;
  int HasAudio(int* value) override;
  int GetChapterInfo(int title, int* count, int* current) override;
  int PlayChapter(int q, int title, int n) override;
  int SetPlayMode(int mode) override;
  int GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) override;
  int SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) override;

  int PlayTrack(int q, int n);

 protected:
  // True: the player follows the drive to another track; false: a track change ends the media.
  virtual bool FollowsTrackChanges() const { return true; }
  // Open of a "disk:" address (also used by the .cda player with its own text).
  int OpenDisk(const char* driveText);
  bool HasMedia() const { return state_ != kStateNoMedia; }
  bool AudioTrackExists(int n) const;
  int State() const { return state_; }

 private:
  void CheckProgress();
  void TrackEnded();
  // The first track that plays sound (a disc may open with a data track); 1 when none.
  int FirstAudioTrack() const;
  // Resumes at the paused position, at the current track's position, or at track 1.
  int StartOrResume();
  void SetState(int state);
  void Post(int category, int code, std::intptr_t param = 0);

  std::unique_ptr<CMciCdDevice> device_;
  int currentTrack_ = 0;
  int trackLengthMs_ = 0;
  int pausedPositionMs_ = -1;
  int state_ = kStateNoMedia;
  DWORD trackStartTick_ = 0;
  int playMode_ = kDiscPlayNextThenStop;
};

// Plays the one track a ".cda" file of a disc stands for ("file:E:\Track02.cda").
class CCdaFilePlayer : public CCdAudioPlayer {
 public:
  int Open(const char* address) override;
  int Play(int q) override;
  int Previous(int) override { return kPlayerNotSupported; }
  int Next(int) override { return kPlayerNotSupported; }
  int GetChapterInfo(int, int*, int*) override { return kPlayerNotSupported; }
  int PlayChapter(int, int, int) override { return kPlayerNotSupported; }
  int SetPlayMode(int) override { return kPlayerNotSupported; }

 protected:
  bool FollowsTrackChanges() const override { return false; }

 private:
  int track_ = 0;
};

IVMPlayer* CreateCdAudioPlayer();
IVMPlayer* CreateCdaFilePlayer();
