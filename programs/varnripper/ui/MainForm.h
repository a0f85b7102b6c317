// TfrmMain: VarnRipper's window. A side bar picks one of three pages: the CD page (track
// list, playback, ripping), the converter page and the settings page.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disc/cd_audio_device.h"
#include "platform/disc/disc_watcher.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/slider_ctrl.h"
#include "programs/varnripper/core/CdPageController.h"
#include "programs/varnripper/core/RipSession.h"
#include "programs/varnripper/core/RipperSettings.h"
#include "programs/varnripper/core/TrackList.h"
#include "programs/varnripper/ui/ConverterPage.h"
#include "programs/varnripper/ui/FormControls.h"
#include "programs/varnripper/ui/Slider.h"
#include "ripper/core/GogoTea.h"

class QButtonGroup;

namespace varnripper {

class TProgressForm;

struct MainFormPaths {
  std::filesystem::path settingsFile;  // VarnRipper.ini in the settings folder
  std::filesystem::path presetFile;    // Preset.ini
  std::filesystem::path programFolder;
};

class TfrmMain : public CDialog {
 public:
  explicit TfrmMain(MainFormPaths paths);
  ~TfrmMain() override;

  BOOL OnInitDialog() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void ShowPage(int page);
  int Page() const { return page_; }
  const RipperSettings& Settings() const { return settings_; }
  const TrackListing& Listing() const { return cd_.Listing(); }
  CListCtrl& Tracks() { return tracks_; }
  // The progress form as a rip shows it (screenshots).
  TProgressForm* ProgressForm() const { return progress_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT id) override;

 private:
  // Start and drives.
  void ListCdDrives();
  void OpenCdDrive(int index);
  void LoadTrackList();
  // Track list.
  void UpdateSelection();
  int CheckedCount() const;
  void SelectAll();
  void InvertChecks();
  // A press on a checked item focuses it; with Shift it also checks the range before it.
  void OnItemPressed(int pressed);
  void OnListNotify(const NMHDR& header, LPARAM lParam, LRESULT* result);
  // Playback and door.
  void PlayOrStop();
  void PlayTrack(int index);
  void StopCdPlayback();
  void Eject();
  void OnDeviceChange(WPARAM event);
  // Rip.
  void RipStart();
  bool AskRipOptions();
  void OnRipEnded(const RipResult& result);
  void StopRipAsked();
  // Settings.
  void ApplySettingsToControls();
  void LoadSettings(const std::filesystem::path& file);
  void SaveSettings();
  void MarkSettingsChanged();
  void ApplyRecommend();
  void ChooseBitrate();
  void ChooseDrive();
  void BrowseOutputFolder();
  // Encoder events.
  void OnEncoderProgress(int now, int all);
  void OnEncoderError(int code);
  void OnEncoderFinished(bool aborted);

  void UpdateControls();

  TFormControls controls_{*this};
  MainFormPaths paths_;
  RipperSettings settings_;
  int page_ = 0;
  CListCtrl tracks_;
  TSlider cdProgress_;
  TSlider playerSlider_;
  CSliderCtrl vbr_;
  std::vector<QButtonGroup*> groups_;
  // CD.
  TCdPageController cd_;
  std::shared_ptr<platform::disc::CdAudioDevice> cdAudio_;
  bool playing_ = false;
  bool doorOpen_ = false;
  int playingIndex_ = -1;
  bool selectAllChecks_ = true;  // the button reads "全部选中"
  std::unique_ptr<platform::disc::DiscWatcher> watcher_;
  // Work.
  std::unique_ptr<ripper::TGogoTea> encoder_;
  std::unique_ptr<RipSession> rip_;
  bool ripInProgress_ = false;
  TProgressForm* progress_ = nullptr;
  bool settingsChanged_ = false;
  bool settingsLoaded_ = false;  // settings are written only after the settings file was read
  bool loading_ = false;
  // Declared after the slider and the settings it uses.
  std::unique_ptr<TConverterPage> converterPage_;
};

}  // namespace varnripper
