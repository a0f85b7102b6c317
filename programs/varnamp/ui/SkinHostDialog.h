// The root of VarnAmp's skinned windows: the five notifications its skin elements send to
// the window that holds them (the main window and the panels).
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace varnamp {

class CSkinHostDialog : public CDialog {
 public:
  using CDialog::CDialog;

  // The mouse moved over an element (an empty name: over the window's background).
  virtual void OnSkinMouseMove(const std::string& name, int x, int y) { (void)name, (void)x, (void)y; }
  // A skin button's function.
  virtual void OnSkinFunction(const std::string& name) { (void)name; }
  virtual void OnSkinButtonClicked(int index) { (void)index; }
  // The user let go of a percentage bar.
  virtual void OnSkinProgress(const std::string& name) { (void)name; }
  virtual void OnSkinProgressNotify(int index) { (void)index; }
};

}  // namespace varnamp
