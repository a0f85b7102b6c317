// The root of VarnAmp's skinned windows: the five notifications its skin elements send to
// the window that holds them (the main window and the panels). Element reports arrive as
// the shared skin host's posted message; trackbars and knobs do not occur in audio skins.
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "toolkit/skin/ui/skin_host.h"

namespace varnamp {

class CSkinHostDialog : public CDialog, public skin::ISkinHost {
 public:
  using CDialog::CDialog;

  // The mouse moved over an element (an empty name: over the window's background).
  void OnSkinMouseMove(const std::string& name, int x, int y) override { (void)name, (void)x, (void)y; }
  // A skin button's function.
  virtual void OnSkinFunction(const std::string& name) { (void)name; }
  void OnSkinButtonClicked(int index) override { (void)index; }
  // The user let go of a percentage bar.
  virtual void OnSkinProgress(const std::string& name) { (void)name; }
  void OnSkinProgressNotify(int index) override { (void)index; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (skin::DispatchSkinElementMessage(*this, message, wParam, lParam)) return 0;
    return CDialog::WindowProc(message, wParam, lParam);
  }

 private:
  void OnSkinTrackbarNotify(int, int, int) override {}
  void OnSkinKnobNotify(int) override {}
};

}  // namespace varnamp
