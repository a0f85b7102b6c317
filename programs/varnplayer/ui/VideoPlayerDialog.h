// The video player's main dialog: the start-up source from the command line or a second
// start's hand-over. (The skin, its functions and the commands of the main window come with
// the skin dialog between this class and the engine host.)
#pragma once

#include <memory>
#include <string>

#include "platform/ui/instance_registry.h"
#include "programs/varnplayer/ui/PlayerBaseDialog.h"
#include "programs/varnplayer/ui/PlayerCommands.h"

class CVideoPlayerDialog : public CPlayerBaseDialog {
 public:
  static constexpr UINT kOpenStartupSource = 1235;

  explicit CVideoPlayerDialog(CWnd* parent = nullptr,
                              varnplayer::CVideoSettings settings = varnplayer::CVideoSettings());

  // The process's own command line (program word first), for ParseCommandLine(nullptr).
  void SetProcessCommandLine(std::string commandLine) { processCommandLine_ = std::move(commandLine); }
  // Null: the process's command line (its first word is the program); otherwise a handed-over
  // text, every word of which counts. Sets the start-up source and flag.
  void ParseCommandLine(const char* text);
  const std::string& StartupSource() const { return startupSource_; }
  int StartupFlag() const { return startupFlag_; }

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The commands, menus, drops and wheel of the main window (made with the window).
  CPlayerCommands* Commands() { return commands_.get(); }

 protected:
  LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data);
  // A medium with video sizes the video window to its picture and shows it.
  void OnMediaChanged() override;
  void OnDropFiles(const std::vector<std::string>& files, POINT point) override;
  void OnMouseWheel(UINT flags, short delta, POINT screen) override;

 private:
  std::unique_ptr<platform::ui::InstanceListener> listener_;
  std::unique_ptr<CPlayerCommands> commands_;  // a second start finds us by caption
  std::string processCommandLine_;
  std::string startupSource_;
  int startupFlag_ = -1;
};

// The main dialog's template: a skinned window without caption or frame.
DialogTemplate VideoPlayerDialogTemplate();
