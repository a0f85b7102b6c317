// TfrmMain: VarnRipper's window. A side bar picks one of three pages: the CD page (TCdPage:
// track list, playback, ripping), the converter page (TConverterPage) and the settings page,
// which the form keeps with the menus and the control states.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disc/disc_watcher.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/slider_ctrl.h"
#include "programs/varnripper/core/ripper_settings.h"
#include "programs/varnripper/core/track_list.h"
#include "programs/varnripper/ui/cd_page.h"
#include "programs/varnripper/ui/converter_page.h"
#include "programs/varnripper/ui/form_controls.h"
#include "programs/varnripper/ui/slider.h"
#include "ripper/core/gogo_tea.h"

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
  // The form has no default or cancel button: Esc does nothing, Enter presses only a
  // focused push button. It ends by its close box and 退出 alone.
  bool OnDialogKey(int qtKey, QWidget* target) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void ShowPage(int page);
  int Page() const { return page_; }
  const RipperSettings& Settings() const { return settings_; }
  const TrackListing& Listing() const { return cdPage_->Listing(); }
  CListCtrl& Tracks() { return tracks_; }
  // The progress form as a rip shows it (screenshots).
  TProgressForm* ProgressForm() const { return cdPage_->ProgressForm(); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT id) override;

 private:
  // Settings.
  void ApplySettingsToControls();
  void LoadSettings(const std::filesystem::path& file);
  void SaveSettings();
  void MarkSettingsChanged();
  void ApplyRecommend();
  void ChooseBitrate();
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
  std::unique_ptr<platform::disc::DiscWatcher> watcher_;
  // Work.
  std::unique_ptr<ripper::TGogoTea> encoder_;
  bool settingsChanged_ = false;
  bool settingsLoaded_ = false;  // settings are written only after the settings file was read
  bool loading_ = false;
  // Declared after the controls and the settings they use.
  std::unique_ptr<TCdPage> cdPage_;
  std::unique_ptr<TConverterPage> converterPage_;
};

}  // namespace varnripper
