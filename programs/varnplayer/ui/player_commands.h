// The main dialog's commands as one unit: the dialog passes its WM_COMMAND ids, private
// messages, wheel turns and drops to HandleMessage, and sets the hooks for what belongs to
// its skin (element states, help, about, opening files); the dialog reloads settings itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/varnplayer/core/main_commands.h"
#include "programs/varnplayer/core/screen_capture.h"
#include "programs/varnplayer/ui/player_base_dialog.h"

class CPlayerCommands : private varnplayer::IMainDialogSite, private varnplayer::ICaptureSite {
 public:
  static constexpr UINT kShowOptionsMessage = 1224;
  static constexpr UINT kDriveMessage = 1540;
  static constexpr UINT kVideoActivated = 1551;

  explicit CPlayerCommands(CPlayerBaseDialog& dialog);
  ~CPlayerCommands();

  // WM_COMMAND and the private messages 1224/1540/1551; true when taken.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void HandleDrop(const std::vector<std::string>& files);

  // Operations of the skin functions.
  void ToggleDiscDoor() { commands_.ToggleDiscDoor(); }
  void ApplyLoopMode() { commands_.ApplyLoopMode(); }
  void LaunchConverter() { commands_.LaunchConverter(); }
  void CaptureFrame() override;
  void ShowPlaySourceSheet(int filePage) override;
  // The item menu (files of the list or chapters of the disc) and the bookmark menu at a
  // screen point; a chosen id comes back to the dialog as WM_COMMAND.
  void ShowItemMenu(int x, int y);
  void ShowBookmarkMenu(int x, int y);
  // The options dialog at a page (-1: the page shown last).
  void ShowOptionsSheet(int page);
  varnplayer::CMainCommands& Commands() { return commands_; }

  // Hooks of the main dialog.
  std::function<void(varnplayer::SkinElement, int)> onSkinElement;
  std::function<void()> onHelp;
  std::function<void()> onAbout;
  std::function<void()> onOpenFiles;
  std::function<void(int mode)> onTwoChannelMode;

  // Tests: where the pictures folder and the program folder are.
  std::string picturesFolder;
  int wallpaperStyle = 0;
  int lastOptionsPage = 0;

 private:
  // IMainDialogSite
  bool IsMainDialogEnabled() override;
  void EnableMainDialog(bool enable) override;
  void SetSkinElementState(varnplayer::SkinElement element, int state) override;
  void ShowOsdText(const std::string& text) override;
  void PostShowOptions(int page) override;
  void OpenMediaFiles() override;
  void ShowAboutBox() override;
  void ShowHelp() override;
  void SetVideoFullScreen(bool on) override;
  void ToggleVideoFullScreen() override;
  void ResizeVideoToPicture() override;
  void ShowMessage(const std::string& text) override;
  bool IsSpeakerMuted() override;
  void SetSpeakerMute(bool mute) override;
  void RememberTwoChannelMode(int mode) override;
  DWORD VolumeSerial(const std::string& driveRoot) override;
  bool StartProgram(const std::string& relativePath, const std::vector<std::string>& args) override;
  bool ProgramExists(const std::string& relativePath) override;
  std::string ResolveShortcut(const std::string& path) override;
  // ICaptureSite
  void ShowCaptureError(const std::string& text, const std::string& detail) override;
  std::optional<std::string> AskSavePath(const std::string& folder) override;


  CPlayerBaseDialog& dialog_;
  varnplayer::CMainCommands commands_;
};
