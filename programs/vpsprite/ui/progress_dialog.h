// The dialog every conversion runs in: the existing-target policy, the job with its progress
// and times, cancel; and the countdown before a shutdown.
#pragma once

#include <cstdint>

#include "converter/jobs/converter.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "programs/vpsprite/core/conversion_runs.h"
#include "programs/vpsprite/core/prepared_target.h"

namespace vpsprite {

constexpr UINT WM_CONVERTER_NOTIFY = 0x465;  // WM_USER + 101

class CProgressDialog : public CDialog {
 public:
  CProgressDialog(CConverter& job, TargetPolicy policy, CWnd* parent);
  // Runs the job modally; the converted file is under its final name only on kConverted.
  ConversionResult Run();
  const std::string& Target() const { return prepared_.Target(); }

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DestroyWindow() override;

 protected:
  // The dialog has no caption: a press anywhere on it moves it.
  void OnLButtonDown(UINT flags, POINT point) override;

 private:
  void ShowProgress();
  void DrainEvents();
  void Finish(ConversionResult result);

  CConverter& job_;
  TargetPolicy policy_;
  PreparedTarget prepared_;
  CProgressCtrl bar_;
  std::uint64_t startTick_ = 0;
  bool questionOpen_ = false;
  bool finished_ = false;
};

class CShutdownCountdownDialog : public CDialog {
 public:
  explicit CShutdownCountdownDialog(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ShutdownCountdown countdown_;
  CProgressCtrl bar_;
};

}  // namespace vpsprite
