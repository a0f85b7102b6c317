// The windows of the four output option pages, shown together in the advanced settings sheet.
// Each page edits its option state directly; the state it had when its window was made comes
// back when the sheet is cancelled.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/property_page.h"
#include "platform/ui/slider_ctrl.h"
#include "programs/vpsprite/core/option_states.h"

class QButtonGroup;

namespace vpsprite {

// What every option page shares: the saved copy, "恢复默认值(&D)" and cancel.
class COptionPage : public CPropertyPage {
 public:
  COptionPage(DialogTemplate dialogTemplate, IOptionState& state);
  ~COptionPage() override;
  BOOL OnInitDialog() override;
  void OnReset() override;
  // Resets (or only completes) the state, then shows it in the controls when asked.
  void SetDefaults(bool reset, bool fill);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual void FillControls(bool reset) = 0;

 private:
  IOptionState& state_;
  std::vector<std::uint8_t> saved_;
  bool hasSaved_ = false;
};

// An MPEG Layer-3 format list (MPEG-4 and MP3 pages): the formats, or the not-installed lines.
void FillMp3FormatList(CListBox& list, AudioFormatList& audio);

class CMpeg4OptionsPage : public COptionPage {
 public:
  explicit CMpeg4OptionsPage(Mpeg4OptionsState& state);
  BOOL OnInitDialog() override;
  // "画质优先": the "DIV3" compressor when checked, else "DIV4"; the controls show whether one exists.
  void OnQualityFirst();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void FillControls(bool reset) override;

 private:
  Mpeg4OptionsState& state_;
  CListBox formats_;
};

class CAviOptionsPage : public COptionPage {
 public:
  explicit CAviOptionsPage(AviOptionsState& state);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void FillControls(bool reset) override;

 private:
  void FillFormats();
  void EnableVideoControls();
  void ShowQuality();

  AviOptionsState& state_;
  CComboBox compressors_, tags_, formats_;
  CSliderCtrl quality_;
};

class CMp3OptionsPage : public COptionPage {
 public:
  explicit CMp3OptionsPage(Mp3OptionsState& state);
  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void FillControls(bool reset) override;

 private:
  Mp3OptionsState& state_;
  CListBox formats_;
};

class CWavOptionsPage : public COptionPage {
 public:
  explicit CWavOptionsPage(WavOptionsState& state);
  ~CWavOptionsPage() override;
  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void FillControls(bool reset) override;

 private:
  void EnableGroups();

  WavOptionsState& state_;
  std::vector<std::unique_ptr<QButtonGroup>> groups_;
};

}  // namespace vpsprite
