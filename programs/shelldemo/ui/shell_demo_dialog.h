// The demo's main dialog: a counter moved by a button, the menu and the accelerator table,
// kept in shelldemo.ini in the settings folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/dialog.h"

namespace platform::ui {
class InstanceListener;
}

namespace shelldemo {

// The about box: the program icon and its name.
class CShellDemoAboutDialog : public CDialog {
 public:
  explicit CShellDemoAboutDialog(CWnd* parent);
  BOOL OnInitDialog() override;
};

class CShellDemoDialog : public CDialog {
 public:
  explicit CShellDemoDialog(std::filesystem::path settingsFile);
  ~CShellDemoDialog() override;

  int Count() const { return count_; }
  // Writes the counter and how the program ended ("user" or "session").
  bool SaveSettings(const std::string& endedBy);

  BOOL OnInitDialog() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowCount();

  std::filesystem::path settingsFile_;
  int count_ = 0;
  std::unique_ptr<platform::ui::InstanceListener> listener_;
};

}  // namespace shelldemo
