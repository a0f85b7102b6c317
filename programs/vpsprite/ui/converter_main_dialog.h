// The converter's main dialog: the source pages, the output settings and the runs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "programs/vpsprite/core/command_line.h"
#include "programs/vpsprite/core/conversion_runs.h"
#include "programs/vpsprite/core/converter_settings.h"
#include "programs/vpsprite/core/option_states.h"
#include "programs/vpsprite/core/settings_file.h"
#include "programs/vpsprite/ui/icon_button.h"
#include "programs/vpsprite/ui/source_pages.h"

class CToolBar;

namespace vpsprite {

class CConverterMainDialog : public CDialog {
 public:
  // `settingsPath`: the settings file; `defaultFolder`: the output folder without settings.
  CConverterMainDialog(const std::string& commandLine, std::filesystem::path settingsPath, std::string defaultFolder);
  ~CConverterMainDialog() override;

  BOOL OnInitDialog() override;
  void OnOK() override {}
  // The close box: the exit question.
  void OnCancel() override;
  // Enter and Esc do nothing.
  bool OnDialogKey(int, QWidget*) override { return true; }
  void DestroyWindow() override;

  void ShowSourcePage(int index);
  int CurrentPage() const { return currentPage_; }
  CSingleFilePage& SinglePage() { return single_; }
  CBatchPage& BatchPage() { return batch_; }
  CVcdPage& VcdPage() { return vcd_; }
  ConverterSettings& Settings() { return settings_; }
  Mpeg4OptionsState& Mpeg4Options() { return mpeg4_; }
  AviOptionsState& AviOptions() { return avi_; }
  WavOptionsState& WavOptions() { return wav_; }

  void OnStart();
  // The output types' option pages in a sheet, opened on the current type; the sheet's result.
  int OnAdvancedSettings();
  ConversionResult RunOneFile(const std::string& path, std::uint32_t startMs, std::uint32_t endMs, bool play);
  std::string MakeTargetPath(const std::string& source) const;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadControls();
  void WriteControls();
  bool EnterOutputFolder();
  void RunSingleFile();
  void RunList(CListSourcePage& page, const char* emptyText);
  void ShutdownWhenAsked();
  CSourcePage* Page(int index);

  ConverterCommandLine commandLine_;
  CSettingsFile settingsFile_;
  ConverterSettings settings_;
  Mpeg4OptionsState mpeg4_;
  AviOptionsState avi_;
  Mp3OptionsState mp3_;
  WavOptionsState wav_;
  CSingleFilePage single_;
  CBatchPage batch_;
  CVcdPage vcd_;
  int currentPage_ = -1;
  CComboBox policy_;
  CIconButton start_;
  CIconButton browse_;
  std::unique_ptr<CToolBar> toolbar_;
  bool saved_ = false;
};

}  // namespace vpsprite
