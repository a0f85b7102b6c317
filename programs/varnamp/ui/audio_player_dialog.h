// VarnAmp's main window: binds the skin's element names to actions, plays the playlist's
// items through the engine and moves on when one ends, plays audio CDs track by track, shows
// play state, position, length and title, offers the main menu (skin button, window, tray),
// carries out the start request and hand-overs, and runs the scheduled close or shutdown.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/instance_registry.h"
#include "programs/varnamp/core/audio_command_line.h"
#include "programs/varnamp/ui/audio_playlist.h"
#include "programs/varnamp/ui/equalizer_window.h"
#include "programs/varnamp/ui/playlist_window.h"
#include "programs/varnamp/ui/skin_dialog.h"
#include "toolkit/engine/engine_open.h"

namespace varnamp {

class CAudioPlayerDialog : public CSkinDialog {
 public:
  static constexpr UINT kTimerId = 1000;
  static constexpr UINT kTimerMs = 1000;
  static constexpr UINT kTrayIconId = 500;
  static constexpr UINT kTrayMessage = 1344;
  static constexpr UINT kPlayCurrentCommand = 1354;
  static constexpr UINT kListPlayMessage = 1324;
  static constexpr UINT kPlayDiscMessage = 1355;
  static constexpr UINT kOptionsMessage = 1345;
  static constexpr UINT kPanelMenuMessage = 1234;
  static constexpr UINT kShutdownCommand = 1364;
  static constexpr UINT kRandomSkinCommand = 1227;
  static constexpr UINT kFirstDriveCommand = 1000;

  explicit CAudioPlayerDialog(CAudioSettings settings = CAudioSettings(), CWnd* parent = nullptr);
  ~CAudioPlayerDialog() override;

  // The playlist the window plays (a test's list); without one it is the playlist window's list.
  void SetPlaylist(std::unique_ptr<IAudioPlaylist> playlist) { playlist_ = std::move(playlist); }
  IAudioPlaylist* Playlist() const { return playlist_.get(); }
  // The clock of the scheduled action (tests put in their own).
  void SetClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }
  // The clock that says when timer 1000 is next due (tests put in their own).
  void SetTickClock(std::function<std::chrono::steady_clock::time_point()> clock) { tickClock_ = std::move(clock); }

  // The process's own command line (program word first), for ParseCommandLine(nullptr).
  void SetProcessCommandLine(std::string commandLine) { processCommandLine_ = std::move(commandLine); }
  // Null: the process's command line; otherwise a handed-over text, every word of which counts.
  void ParseCommandLine(const char* text);

  BOOL OnInitDialog() override;
  // The panels' corners are kept and the panels go before the engine does.
  void DestroyWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A failure is reported when `report` is set (the user asked for the item).
  bool PlayCurrentItem(bool restart, bool report = true);
  bool OpenAndPlay(const std::string& address);
  void PlayDisc(int driveIndex);
  void PlayCdTrack(bool restart);
  // Shows or refreshes the tray icon (when the tray is on), or removes it (-1).
  void UpdateTrayIcon(int iconId);
  void ShowMainMenu(int x, int y);
  void ShowOptionsDialog();
  const std::vector<std::string>& CdDrives() const { return cdDrives_; }
  CEqualizerWindow* EqualizerWindow() const { return equalizer_.get(); }
  CPlaylistWindow* PlaylistWindow() const { return playlistWindow_.get(); }

  // The main window's commands (menu, accelerators); TRUE when the id is one of them.
  BOOL OnAudioCommand(UINT id);

 protected:
  void OnSkinMouseMove(const std::string& name, int x, int y) override;
  void OnSkinFunction(const std::string& name) override;
  void OnSkinProgress(const std::string& name) override;
  void StoreWindowPositions() override;
  void ResetPlayModes(int unused) override;
  void OnMediaChanged() override;
  void UpdateControlStates() override;
  void OnPlayStateChanged(int rateCode) override;
  void OnItemEnded() override;
  void OnBeforeSkinLoad() override;
  void OnAfterSkinLoad() override;
  bool OnSpectrumRowsDue() override;
  // Starts timer 1000 afresh: its next tick is a whole period from now.
  void StartTickTimer();
  void OnTimer(UINT id) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnContextMenu(CWnd* window, POINT screen) override;
  void OnSysCommand(UINT command, LPARAM lParam) override;
  void OnClose() override;
  bool OnDialogKey(int qtKey, QWidget* target) override;
  void OnMouseMove(UINT flags, POINT point) override;

  // The options dialog (first page; the page it ended on); IDOK or IDCANCEL.
  virtual int RunOptionsDialog(int firstPage, int* shownPage);
  virtual void ShowAbout();
  virtual void ShowHelp();
  // The scheduled shutdown (through the power-off gate, ShutdownWindows).
  virtual void PowerOff();

 private:
  void CarryOutStartRequest(bool atStart);
  // A panel made, placed (its saved corner, else `beside`), snapping and see-through as the
  // settings say; false when it could not be made.
  bool PreparePanel(CSkinPanel& panel, const std::string& panelFile, WindowPoint corner, WindowPoint beside);
  void MakeEqualizerWindow();
  void MakePlaylistWindow();
  void ShowEqualizerWindow(bool show);
  void ShowPlaylistWindow(bool show);
  // The panels' corners beside the main window: equalizer below it, playlist to its right.
  void ArrangePanels();
  void ShowReportedMessage(const std::string& text);
  // "SONGTITLE_INFO" and the tray tip that repeats it.
  void ShowTitleLine(const std::string& text);
  void ToggleLoopMode(bool fromButton);
  void ToggleRandomOrder(bool fromButton);
  void SetLoopButton();
  void SetShuffleButton();
  void ShowMainWindowToggle();
  void OnScheduleTick();
  // Runs timer 1000 while it has work (an item open, or the schedule on) and stops it
  // otherwise, so an idle window does not wake.
  void UpdateTickTimer();
  // Empties the spectrum when nothing plays.
  void ClearSpectrumUnlessPlaying();
  void ChangeSkin(bool keepCurrent);
  void EnableButtonBy(const std::string& name, int result);
  std::string ProgramFile(const std::string& name) const;
  // The state file that keeps the wave output's level across runs (beside audio.ini).
  std::filesystem::path WaveStatePath() const;

  std::unique_ptr<CPlaylistWindow> playlistWindow_;
  std::unique_ptr<IAudioPlaylist> playlist_;  // goes before the window whose list it reads
  std::unique_ptr<CEqualizerWindow> equalizer_;
  std::unique_ptr<platform::ui::InstanceListener> listener_;
  std::function<std::time_t()> clock_;
  std::time_t lastTick_ = 0;
  bool tickTimerRunning_ = false;
  std::function<std::chrono::steady_clock::time_point()> tickClock_ = [] { return std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::time_point tickDue_;
  std::string processCommandLine_;
  StartupChoice request_;
  bool initialised_ = false;
  int lastOptionsPage_ = 0;
  int savedTools_ = 0, savedFilelist_ = 0, savedEqualizer_ = 0, savedLoop_ = 0, savedShuffle_ = 0;
  std::string savedTitle_;
  int savedVolume_ = 0, savedBalance_ = 0;
  std::vector<std::string> cdDrives_;
  toolkit::EngineOpener engineOpener_;
};

}  // namespace varnamp
