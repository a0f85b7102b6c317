// TfrmRipperOptions "抓取CD音乐设置": the output folder and type asked before a rip.
#pragma once

#include <filesystem>

#include "platform/ui/dialog.h"

namespace varnripper {

// The caller builds it with the current folder and type, runs it modally, and on IDYES reads
// OutputDir, OutputType and DontAskAgain.
class TRipperOptionsForm : public CDialog {
 public:
  TRipperOptionsForm(CWnd* parent, std::filesystem::path outputDir, int outputType);
  BOOL OnInitDialog() override;
  void OnOK() override;

  const std::filesystem::path& OutputDir() const { return outputDir_; }
  int OutputType() const { return outputType_; }
  bool DontAskAgain() const { return dontAsk_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateAccept();
  std::filesystem::path outputDir_;
  // 1 means wave and any other value means MP3, both when reading it in and when writing it back.
  int outputType_;
  bool dontAsk_ = false;
};

}  // namespace varnripper
