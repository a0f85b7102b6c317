// The video player's main dialog: gives the skin's names their meaning. It dispatches the
// skin functions of the buttons, drives the indicators, bars, knob and time displays from the
// engine, keeps the 500 ms timer, opens files and reloads settings groups.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/speaker_switch.h"
#include "platform/ui/instance_registry.h"
#include "platform/ui/screen_saver_inhibitor.h"
#include "programs/varnplayer/ui/player_commands.h"
#include "programs/varnplayer/ui/skin_dialog.h"

class CVideoPlayerDialog : public CSkinDialog {
 public:
  static constexpr UINT kOpenStartupSource = 1235;
  static constexpr UINT kResumeCommand = 1236;
  static constexpr UINT kShowOptionsMessage = 1224;
  static constexpr UINT kTimerId = 1000;
  static constexpr UINT kTimerMs = 500;
  static constexpr UINT kAboutItem = 16;
  static constexpr UINT kHelpCommand = 3006;
  static constexpr int kContextMenu = 146;

  explicit CVideoPlayerDialog(CWnd* parent = nullptr,
                              varnplayer::CVideoSettings settings = varnplayer::CVideoSettings());
  ~CVideoPlayerDialog() override;

  // The process's own command line (program word first), for ParseCommandLine(nullptr).
  void SetProcessCommandLine(std::string commandLine) { processCommandLine_ = std::move(commandLine); }
  // Null: the process's command line (its first word is the program); otherwise a handed-over
  // text, every word of which counts. Sets the start-up source and flag.
  void ParseCommandLine(const char* text);
  int StartupFlag() const { return startupFlag_; }
  // What a second start's raise does: the main window comes to the front, or the video window
  // while it is full screen (the main window over it would hide the picture).
  void BringPlayerToFront();

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The commands, menus, drops and wheel of the main window (made with the window).
  CPlayerCommands* Commands() { return commands_.get(); }

  // Channel buttons: side 0 left, 1 right (the clicked one has already flipped).
  void SelectChannel(int side);
  void ShowHelp();
  // The options dialog at a page (-1: the last one shown).
  virtual void ShowOptionsSheet(int page);
  virtual void ShowPlaySourceSheet(int filePage);

  // The main window's commands and their handlers of the menu, drop, bookmark and capture
  // side (video_player_commands.cpp). OnPlayerCommand answers TRUE for a command it handled.
  virtual BOOL OnPlayerCommand(UINT id);
  void CaptureFrame();
  void ToggleDiscDoor();
  void ShowBookmarkMenu();
  void ShowItemMenu(POINT screen);
  void LaunchConverter();
  void ApplyLoopMode();
  // Runs timer 1000 while a medium is open and stops it otherwise, so an idle window does
  // not wake; the mute indicator, which the timer follows, is then read at activation.
  void UpdateTickTimer();
  void RefreshMuteIndicator();

 protected:
  void OnMediaChanged() override;
  void UpdateControlStates() override;
  void OnPlayStateChanged(int rateCode) override;
  void OpenMediaFiles() override;
  void OnSkinFunction(const std::string& name) override;
  void OnSkinProgress(const std::string& name) override;
  void OnSkinKnob(const std::string& name) override;
  void OnSkinMouseMove(const std::string& name, int x, int y) override;
  void OnBeforeSkinLoad() override;
  void OnAfterSkinLoad() override;
  void OnTimer(UINT id) override;
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
  void OnLButtonDblClk(UINT flags, POINT point) override;
  // The files the user picks in the open dialog (empty: cancelled); `tooMany` when the
  // selection did not fit.
  virtual std::vector<std::string> ChooseMediaFiles(bool* tooMany);
  LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data);
  bool OnDialogKey(int qtKey, QWidget* target) override;
  BOOL OnKeyDown(UINT key) override;
  void OnDropFiles(const std::vector<std::string>& files, POINT point) override;
  void OnMouseWheel(UINT flags, short delta, POINT screen) override;
  // The pop-up menu of the main window: options, skins, files, about, help, exit and the drives.
  void OnContextMenu(CWnd* window, POINT screen) override;

 private:
  void MakeCommands();
  void ShowOsd(int stringId);
  // Enables or disables a control by the answer of an operation asked with the query flag.
  void EnableButtonBy(const std::string& name, int result);
  void ChangeVolume(int step);
  void ReloadSettings(UINT id);
  bool HandleKey(UINT key);
  void UpdateScreenSaver();
  std::string PlayCaption() const;

  std::unique_ptr<platform::ui::InstanceListener> listener_;  // a second start finds us by caption
  std::unique_ptr<platform::ui::ScreenSaverInhibitor> inhibitor_;
  platform::audio::SpeakerSwitchReader speakerSwitch_;  // read at every tick
  bool tickTimerRunning_ = false;
  std::unique_ptr<CPlayerCommands> commands_;
  std::string processCommandLine_;
  std::string startupSource_;
  int startupFlag_ = -1;
  int lastOptionsPage_ = 0;
  int savedLeft_ = 0, savedRight_ = 0, savedLoopFrame_ = 0;
  int cdDriveCount_ = 0;
  char cdDrives_[260] = {};
};

// The main dialog's template: a skinned window without caption or frame.
DialogTemplate VideoPlayerDialogTemplate();
