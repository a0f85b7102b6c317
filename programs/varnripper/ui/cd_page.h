// The CD page of the main form: the track list with its checks, CD playback with its
// progress slider, the door, disc changes, the drive menu and the rip with its progress
// form. Its window-free work is a TCdPageController and a RipSession per rip.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/device_broadcast.h"
#include "platform/base/messages.h"
#include "platform/disc/cd_audio_device.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "programs/varnripper/core/cd_page_controller.h"
#include "programs/varnripper/core/rip_session.h"
#include "programs/varnripper/core/ripper_settings.h"
#include "programs/varnripper/ui/form_controls.h"
#include "programs/varnripper/ui/slider.h"
#include "ripper/core/gogo_tea.h"

namespace varnripper {

class TProgressForm;

class TCdPage {
 public:
  struct Hooks {
    std::function<void()> updateControls;  // the form's control states follow the page's
    std::function<void()> settingsEdited;  // the rip options changed the settings
  };

  // The list and the slider are the form's bound controls; the settings are the form's.
  TCdPage(CDialog& form, CListCtrl& tracks, TSlider& cdProgress, RipperSettings& settings, Hooks hooks);
  ~TCdPage();

  void InitControls();
  // Lists the drives and opens the first; rips go through the encoder (null: none).
  void Start(ripper::TGogoTea* encoder);

  // The page's commands; false for others.
  bool OnCommand(UINT id);
  bool HandleMessage(const platform::Message& message);
  void OnListNotify(const NMHDR& header, LPARAM lParam, LRESULT* result);
  void OnDeviceChange(WPARAM event, const DEV_BROADCAST_VOLUME* volume);
  void OnTimer(UINT id);
  // The encoder's events while a rip runs; false: they are the converter's.
  bool OnEncoderProgress(int now, int all);
  bool OnEncoderError(int code);
  bool OnEncoderFinished(bool aborted);
  void StopCdPlayback();

  const TrackListing& Listing() const { return cd_.Listing(); }
  int CheckedCount() const;
  bool Playing() const { return playing_; }
  bool DoorOpen() const { return doorOpen_; }
  TProgressForm* ProgressForm() const { return progress_; }

 private:
  void ListCdDrives();
  void OpenCdDrive(int index);
  void LoadTrackList();
  void UpdateSelection();
  void SelectAll();
  void InvertChecks();
  // A press on a checked item focuses it; with Shift it also checks the range before it.
  void OnItemPressed(int pressed);
  void PlayOrStop();
  void PlayTrack(int index);
  void Eject();
  void ChooseDrive();
  void RipStart();
  bool AskRipOptions();
  void OnRipEnded(const RipResult& result);
  void StopRipAsked();

  CDialog& form_;
  TFormControls controls_;
  CListCtrl& tracks_;
  TSlider& cdProgress_;
  RipperSettings& settings_;
  Hooks hooks_;
  ripper::TGogoTea* encoder_ = nullptr;
  TCdPageController cd_;
  std::shared_ptr<platform::disc::CdAudioDevice> cdAudio_;
  bool playing_ = false;
  bool doorOpen_ = false;
  int playingIndex_ = -1;
  bool selectAllChecks_ = true;  // the button reads "全部选中"
  std::unique_ptr<RipSession> rip_;
  bool ripInProgress_ = false;
  TProgressForm* progress_ = nullptr;
};

}  // namespace varnripper
