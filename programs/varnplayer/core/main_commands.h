// The main dialog's commands that are not skin code: the accelerator, popup and video
// window commands, drops, the wheel, the resume after an abnormal end, the disc door, the
// loop mode, the item and bookmark menus' routing and starting the sibling programs. The
// dialog hands its own needs over through IMainDialogSite.
#pragma once

#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "programs/varnplayer/core/bookmarks.h"
#include "programs/varnplayer/core/engine_host.h"

namespace varnplayer {

// Skin elements the commands set (functions and an information element of the skin).
enum class SkinElement { LeftSound, RightSound, MuteState };

class IMainDialogSite {
 public:
  virtual bool IsMainDialogEnabled() = 0;
  virtual void EnableMainDialog(bool enable) = 0;
  virtual void SetSkinElementState(SkinElement element, int state) = 0;
  virtual void ShowOsdText(const std::string& text) = 0;
  // Posts message 1224 (the options dialog at a page) to the dialog.
  virtual void PostShowOptions(int page) = 0;
  virtual void CaptureFrame() = 0;
  virtual void OpenMediaFiles() = 0;
  virtual void ShowPlaySourceSheet(int page) = 0;
  virtual void ShowAboutBox() = 0;
  virtual void ShowHelp() = 0;
  virtual void SetVideoFullScreen(bool on) = 0;
  virtual void ToggleVideoFullScreen() = 0;
  virtual void ResizeVideoToPicture() = 0;
  // The message box with one OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual bool IsSpeakerMuted() = 0;
  virtual void SetSpeakerMute(bool mute) = 0;
  // The two-channel mode that releasing the left/right sound buttons returns to.
  virtual void RememberTwoChannelMode(int mode) = 0;
  // Volume serial number of a drive root ("X:\"), 0 when none can be read.
  virtual DWORD VolumeSerial(const std::string& driveRoot) = 0;
  // Starts a program of the suite (path below the program folder); false when it did not start.
  virtual bool StartProgram(const std::string& relativePath, const std::vector<std::string>& args) = 0;
  virtual bool ProgramExists(const std::string& relativePath) = 0;
  // The target of a shortcut (a symbolic link or a desktop link file); empty for other names.
  virtual std::string ResolveShortcut(const std::string& path) = 0;

 protected:
  ~IMainDialogSite() = default;
};

// Command ids.
enum MainCommand : UINT {
  kCmdAbout = 16,
  kCmdPlayResume = 1525,
  kCmdPause = 1526,
  kCmdStop = 1527,
  kCmdStep = 1528,
  kCmdSeekBack = 1529,
  kCmdSeekForward = 1530,
  kCmdStereo = 1531,
  kCmdLeftChannel = 1532,
  kCmdRightChannel = 1533,
  kCmdMixedChannels = 1534,
  kCmdHelp = 1535,
  kCmdOptions = 1536,
  kCmdCapture = 1537,
  kCmdOpenFiles = 1538,
  kCmdFileList = 1539,
  kCmdAboutFromVideo = 1541,
  kCmdPreviewOpened = 1555,
  kCmdPreviewClosed = 1556,
  kCmdOpenStartupSource = 1235,
  kCmdResume = 1236,
  kCmdPlayToggle = 3012,
  kCmdStopKey = 3013,
  kCmdStepKey = 3014,
  kCmdSeekForwardKey = 3015,
  kCmdSeekBackKey = 3016,
  kCmdLeaveFullScreen = 3017,
  kCmdToggleFullScreen = 3018,
  kCmdOpenFilesKey = 3019,
  kCmdMute = 3024,
  kCmdToggleFullScreenAlt = 3025,
  kCmdCaptureKey = 3030,
  kCmdAddBookmark = 3031,
  kCmdDeleteBookmarks = 3032,
  kCmdOptionsMenu = 3033,
  kCmdSkinOptions = 3034,
  kCmdOpenFilesMenu = 3053,
  kCmdFileListMenu = 3054,
  kCmdStartAudioPlayer = 3055,
  kCmdStartAudioConverter = 3056,
  kCmdStartVideoConverter = 3057,
  kCmdStartDiscServer = 3058,
  kCmdPlayTime = 3062,
  kCmdResizeToVideo = 3092,
  kCmdHelpPlatform = 57670,
};

// Menu ids of the item, bookmark and drive menus.
inline constexpr UINT kItemMenuFirstId = 2000;
inline constexpr int kItemMenuSlots = 50;
inline constexpr UINT kBookmarkMenuFirstId = 2050;
inline constexpr UINT kDriveMenuFirstId = 2100;

struct MenuEntry {
  UINT id = 0;
  std::string text;
  bool checked = false;
};

// The first item a menu of at most kItemMenuSlots entries shows so that `current` is in it.
int ItemMenuWindowStart(int count, int current);

class CMainCommands {
 public:
  CMainCommands(CEngineHost& host, CVideoSettings& settings, IMainDialogSite& site);

  // A WM_COMMAND id; true when it was one of these commands.
  bool OnCommand(UINT id);
  // Message 1540 and the drive menu: plays drive `index` of the drive list.
  void PlayDrive(int index);
  void OnMouseWheel(short delta);
  // Dropped names in order; true when at least one was accepted (and playback started).
  bool OnDropFiles(const std::vector<std::string>& names);
  // Command 1236: reopens what played when the previous run ended abnormally.
  void ResumeAfterAbnormalEnd();
  void ToggleDiscDoor();
  void ApplyLoopMode();
  void LaunchConverter();

  // The drive roots ("X:\") of the engine, read again.
  void RefreshDrives();
  const std::vector<std::string>& Drives() const { return drives_; }

  // The item menu of the play mode (ids from 2000, at most 50 entries around the current item).
  std::vector<MenuEntry> BuildItemMenu();
  // The bookmark sub-menu entries (ids 2050..2054) and whether "跳转到"/"删除全部" are enabled.
  std::vector<MenuEntry> BuildBookmarkMenu(bool* enabled);
  // Routes a menu id of the item, bookmark or drive menus; true when handled.
  bool OnMenuCommand(UINT id);
  void AddBookmark();
  void DeleteBookmarks();

 private:
  bool Enabled() { return site_.IsMainDialogEnabled(); }
  void SetChannels(int right, int left, const char* text, int mode);
  void ToggleMute();
  void ShowPlayTime();
  void StartSibling(UINT id);
  int EngineState() const;
  std::pair<int, int> ChapterInfo() const;  // count, current (0, 0 when it fails)
  CFileNameList* ModeList(int** index);

  CEngineHost& host_;
  CVideoSettings& settings_;
  IMainDialogSite& site_;
  CBookmarks bookmarks_;
  std::vector<std::string> drives_;
  int itemMenuStart_ = 0;  // index of the item menu's first entry when it was built
};

}  // namespace varnplayer
