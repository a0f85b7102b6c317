// video.ini: every setting of the video player in memory, its group loaders and savers, the
// crash-resume record and the marker of an orderly end. The keys are one declared table
// (VideoSettingsTable); each load parses the file once and each save edits it once.
#pragma once

#include "toolkit/skin/SkinFiles.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/profile_document.h"
#include "platform/base/win_types.h"
#include "toolkit/core/SettingsTable.h"

namespace varnplayer {

inline constexpr const char* kMainSetup = "MAIN_SETUP";
inline constexpr const char* kCaptureMode = "CAPTURE_MODE";
inline constexpr const char* kAssistantSetup = "ASSISTANT_SETUP";

// Play-source modes, as the resume record stores them.
enum PlaySourceMode : int {
  kPlayModeNone = 0,
  kPlayModeFileList = 64,
  kPlayModeOpenedFiles = 65,
  kPlayModeDisc = 66,
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Where the main window goes: the saved "x,y" inside a work area of width x height, or the
// default spot above the bottom centre when the saved point is off it or 0,0.
ScreenPoint ComputeMainWindowPosition(std::string_view savedPosition, int workWidth, int workHeight);

// The main window of width x height at `at`, moved left and up just as far as it must go to
// lie wholly inside the work area (a skin taller than the default spot allows, a saved
// position near the edge).
ScreenPoint KeepWindowOnWorkArea(ScreenPoint at, int width, int height, int workWidth, int workHeight);

// Multi-picture count for the SubPicPlayNum choice.
int PictureCountForChoice(int choice);

using skin::ListSkinCandidates;
using skin::SafeSkinName;

class CVideoSettings {
 public:
  // Defaults: video.ini in the settings folder; the program folder of the running program.
  CVideoSettings();
  CVideoSettings(std::filesystem::path iniPath, std::filesystem::path programFolder);

  const std::string& IniPath() const { return iniPath_; }
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  void SetRandomSeed(unsigned seed) { randomSeed_ = seed; }

  // Group loaders and savers; a null path means IniPath().
  void LoadCaptureSettings(const char* path = nullptr);
  void SaveCaptureSettings(const char* path = nullptr) const;
  void LoadGeneralSettings(const char* path = nullptr);
  void SaveGeneralSettings(const char* path = nullptr) const;
  void LoadSkinSettings(const char* path = nullptr, int keepCurrent = 0);
  void LoadRandomSkinFlag(const char* path = nullptr);
  void SaveSkinSettings(const char* path = nullptr) const;
  void LoadCdSettings(const char* path = nullptr);
  void SaveCdSettings(const char* path = nullptr) const;
  void LoadOsdSettings(const char* path = nullptr);
  void SaveOsdSettings(const char* path = nullptr) const;
  void LoadAdvancedSettings(const char* path = nullptr);
  void SaveAdvancedSettings(const char* path = nullptr) const;
  void LoadResumeSettings(const char* path = nullptr);
  void SaveResumeSettings(const char* path = nullptr) const;

  // Every group, the saved window position (read only: see SavedWindowPosition), the
  // orderly-end marker (read, then set "FALSE" at once) and the start folder.
  void LoadAllSettings();
  // Every group with a saver, the window position, "TRUE" for the orderly end, the start folder.
  void SaveAllSettings(int windowLeft, int windowTop) const;

  void SetAlphaBlend(int on, int percent);
  // The skin's folder with a trailing '/': the current skin when `name` is null.
  std::string GetSkinFolder(const char* name = nullptr) const;

  void SaveResumeSource(int mode, const char* path) const;
  void SaveResumePosition(int milliseconds) const;
  void SaveResumeChapter(int chapter) const;

  // The "x,y" text of WndPosXY as last loaded.
  const std::string& SavedWindowPosition() const { return savedWindowPosition_; }

  // Values (in the order of the file's description).
  int doorOpen = 0;
  int wallpaperStyle = 0;
  int endedNormally = 0;
  std::string capturePath;
  int captureModeIndex = 0;
  int mainTopMost = 0;
  int setupTopMost = 0;
  int alphaBlendOn = 0;
  int alphaBlendPercent = 0;
  int startUpVideo = 1;
  int autoPlayInsertCd = 1;
  int showTooltip = 1;
  int allowScreenSaver = 1;
  int playAutoFullScreen = 0;
  int subPicPlayNum = 1;
  int seekGotoSec = 10;
  int recordBreakPos = 1;
  int skipLength = 10;
  int enableOsd = 1;
  int osdDelay = 4;
  int osdShowPos = 2;
  std::string osdFontFace;
  int osdFontSize = 12;
  COLORREF osdTextColor = 0;
  COLORREF osdBackColor = 0;
  int randChangeSkin = 0;
  std::string skinName = "default";
  std::string defaultCd;
  int endPlayEjectCd = 1;
  std::string initFilePath;  // first folder of the open-file dialog

 private:
  std::string PathOr(const char* path) const { return path != nullptr ? path : iniPath_; }
  // One parse of the file for the rows of `groups`; one edit of it for their values.
  void Load(const char* path, unsigned groups);
  void Save(const char* path, unsigned groups) const;
  void LoadSkin(const platform::ProfileDocument& doc, int keepCurrent);

  std::string iniPath_;
  std::filesystem::path programFolder_;
  std::string savedWindowPosition_ = "-1,-1";
  unsigned randomSeed_ = 0;  // 0: the current time
};

// The declared keys of video.ini (section, key, group, type, default, range, reading rule).
const settings::Table<CVideoSettings>& VideoSettingsTable();

}  // namespace varnplayer
