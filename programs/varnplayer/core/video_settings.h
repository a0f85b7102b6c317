// video.ini: every setting of the video player in memory, its group loaders and savers, the
// crash-resume record and the marker of an orderly end. The keys are one declared table
// (VideoSettingsTable); each load parses the file once and each save edits it once.
#pragma once

#include "toolkit/skin/skin_files.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/profile_document.h"
#include "platform/base/win_types.h"
#include "toolkit/core/settings_table.h"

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

// Multi-picture count for the SubPicPlayNum choice (4, 9, 12 or 24; 9 for any other value).
int PictureCountForChoice(int choice);
// The choice 0..3 that stands for the same count (1, nine pictures, for a value out of range).
int PictureChoiceShown(int choice);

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
  // The general group as its option page writes it: translucency as its switch alone.
  void SaveGeneralPageSettings(const char* path = nullptr) const;
  void LoadSkinSettings(const char* path = nullptr, int keepCurrent = 0);
  void LoadRandomSkinFlag(const char* path = nullptr);
  void SaveSkinSettings(const char* path = nullptr) const;
  void SaveSkinName(const char* path = nullptr) const;
  void SaveRandomSkinFlag(const char* path = nullptr) const;
  void LoadCdSettings(const char* path = nullptr);
  void SaveCdSettings(const char* path = nullptr) const;
  void LoadOsdSettings(const char* path = nullptr);
  void SaveOsdSettings(const char* path = nullptr) const;
  void LoadAdvancedSettings(const char* path = nullptr);
  void SaveAdvancedSettings(const char* path = nullptr) const;
  void LoadResumeSettings(const char* path = nullptr);
  void SaveResumeSettings(const char* path = nullptr) const;
  // The video window's MediaWndTopMost.
  void LoadMediaWindowSettings(const char* path = nullptr);
  void SaveMediaWindowSettings(const char* path = nullptr) const;
  // The crash-resume record: PlayMode, SourceFile, TraceToTxt and CDChapter.
  void LoadResumeRecord(const char* path = nullptr);
  // ExtList, for the file-association page (read only).
  void LoadFileTypeList(const char* path = nullptr);

  // Every group, the saved window position (read only), the orderly-end marker (read, then
  // set "FALSE" at once) and the start folder.
  void LoadAllSettings();
  // Every group with a saver, the window position (kept as windowPosition), "TRUE" for the
  // orderly end, the start folder.
  void SaveAllSettings(int windowLeft, int windowTop);

  void SetAlphaBlend(int on, int percent);
  // The skin's folder with a trailing '/': the current skin when `name` is null.
  std::string GetSkinFolder(const char* name = nullptr) const;

  // Each sets its part of the resume record and writes it; mode 0 deletes SourceFile.
  void SaveResumeSource(int mode, const char* path);
  void SaveResumePosition(int milliseconds);
  void SaveResumeChapter(int chapter);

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
  std::string windowPosition = "-1,-1";  // WndPosXY: "x,y" as loaded or last saved
  int mediaWindowTopMost = 0;
  int resumeMode = kPlayModeNone;  // the resume record
  std::string resumeSource;
  int resumePosition = 0;  // milliseconds
  int resumeChapter = 0;
  std::string extList;  // extensions joined by ':'

 private:
  std::string PathOr(const char* path) const { return path != nullptr ? path : iniPath_; }
  // One parse of the file for the rows of `groups`; one edit of it for their values.
  void Load(const char* path, unsigned groups);
  void Save(const char* path, unsigned groups) const;
  void LoadSkin(const platform::ProfileDocument& doc, int keepCurrent);

  std::string iniPath_;
  std::filesystem::path programFolder_;
  unsigned randomSeed_ = 0;  // 0: the current time
};

// Groups of the table's keys, as the loaders and savers take them.
namespace video_groups {
enum : unsigned {
  kCapture = 1u << 0,
  kGeneralSwitches = 1u << 1,  // the general keys but translucency
  kAlphaBlend = 1u << 2,       // "TRUE,<percent>"
  kAlphaBlendSwitch = 1u << 3,  // "TRUE" / "FALSE", as the general page writes it
  kRandomSkin = 1u << 4,
  kSkinName = 1u << 5,
  kCd = 1u << 6,
  kOsd = 1u << 7,
  kAdvanced = 1u << 8,
  kResume = 1u << 9,
  kWindowPosition = 1u << 10,
  kRunning = 1u << 11,     // SafeEndApp read at start, then "FALSE" while running
  kOrderlyEnd = 1u << 12,  // SafeEndApp "TRUE"
  kStartFolder = 1u << 13,
  kMediaWindow = 1u << 14,
  kResumeSource = 1u << 15,
  kResumePosition = 1u << 16,
  kResumeChapter = 1u << 17,
  kFileTypes = 1u << 18,  // read only: nothing in the player writes ExtList
  kGeneral = kGeneralSwitches | kAlphaBlend,
  kGeneralPage = kGeneralSwitches | kAlphaBlendSwitch,
  kSkin = kRandomSkin | kSkinName,
  kSavedOnExit = kCapture | kGeneral | kSkin | kCd | kAdvanced | kResume | kWindowPosition | kOrderlyEnd | kStartFolder,
  kResumeRecord = kResumeSource | kResumePosition | kResumeChapter,
};
}  // namespace video_groups

// The declared keys of video.ini (section, key, group, type, default, range, reading rule).
const settings::Table<CVideoSettings>& VideoSettingsTable();

}  // namespace varnplayer
