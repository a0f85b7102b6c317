// audio.ini: every setting of the audio player in memory, with its group loaders and savers.
// The keys are one declared table (AudioSettingsTable); each load parses the file once and
// each save edits it once. A missing file gives the defaults.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/crt_rand.h"
#include "platform/base/profile_document.h"
#include "platform/base/win_types.h"
#include "toolkit/core/settings_table.h"

namespace varnamp {

inline constexpr const char* kMainSetup = "MAIN_SETUP";
inline constexpr const char* kAssistantSetup = "ASSISTANT_SETUP";

inline constexpr int kEqualizerBands = 10;
using EqualizerBands = std::array<int, kEqualizerBands>;  // 60 Hz to 16 kHz

// Scheduled action of the assistant page.
enum WorkMode : int { kWorkModeCloseProgram = 0, kWorkModeShutdown = 1 };

struct WindowPoint {
  int x = -1;
  int y = -1;
  bool operator==(const WindowPoint&) const = default;
};

// "x,y" split at the first comma, each half read as a number (not a number reads 0).
WindowPoint ParsePointText(std::string_view text);
std::string PointText(WindowPoint point);

// The main window's saved corner inside the work area: a coordinate below the area's
// origin or not below its far edge becomes the origin's.
WindowPoint PlaceMainWindow(WindowPoint saved, const RECT& workArea);

// A panel's saved corner, kept visible: a corner outside the desktop (a monitor that is
// gone) is moved to the nearest point that leaves `keep` pixels of the panel on it.
// (-1,-1), "not placed yet", stays as it is.
WindowPoint ClampPanelPosition(WindowPoint saved, const RECT& desktop, int keep = 32);

class CAudioSettings {
 public:
  // Defaults: audio.ini in the settings folder; the running program's folder.
  CAudioSettings();
  CAudioSettings(std::filesystem::path iniPath, std::filesystem::path programFolder);

  const std::string& IniPath() const { return iniPath_; }
  const std::filesystem::path& ProgramFolder() const { return programFolder_; }
  // The generator of the random skin (seeded from the clock unless a test seeds it).
  void SetRandomSeed(unsigned seed) { random_.Seed(seed); }

  // Group loaders and savers; a null path means IniPath().
  void LoadGeneralSettings(const char* path = nullptr);
  void SaveGeneralSettings(const char* path = nullptr) const;
  // The skin flags (PlayActionSkin in any case) and the skin: a random one when a flag is on
  // and keepCurrent is 0, else DefaultSkin.
  void LoadSkinSettings(const char* path = nullptr, int keepCurrent = 0);
  // The two skin flags after the skin page (PlayActionSkin exactly "TRUE"); no skin change.
  void LoadSkinFlags(const char* path = nullptr);
  void SaveSkinSettings(const char* path = nullptr) const;
  void LoadScheduleSettings(const char* path = nullptr);
  void SaveScheduleSettings(const char* path = nullptr) const;

  // What the option pages write: the general page's switches (translucency as its switch,
  // with the percentage only when it is one the loader keeps) and its docking keys; the
  // skin page's chosen skin and its two flags.
  void SaveGeneralPageSwitches(const char* path = nullptr) const;
  void SaveDockingSettings(const char* path = nullptr) const;
  void SaveSkinName(const char* path = nullptr) const;
  void SaveSkinFlags(const char* path = nullptr) const;

  // The equalizer window's EQBase and EQData.
  void LoadEqualizerSettings(const char* path = nullptr);
  void SaveEqualizerSettings(const char* path = nullptr) const;

  // The playlist window's lastplayindex; the file-association page's ExtList (read only).
  void LoadPlaylistSettings(const char* path = nullptr);
  void SavePlaylistSettings(const char* path = nullptr) const;
  void LoadFileTypeList(const char* path = nullptr);

  // Every group, the panel state, loop and order modes and the last folder. The main
  // window's corner is placed inside workArea, the panels' corners inside desktop.
  void LoadAllSettings(const RECT& workArea, const RECT& desktop);
  // Every group, then the window's corner (kept as mainPosition), panel state, modes and the
  // last folder.
  void SaveAllSettings(WindowPoint windowCorner);

  // A skin folder that counts, chosen with the settings' generator; empty when none counts.
  std::string ChooseRandomSkin();
  // "<program>/skins/audio/<name>/" (the current skin without a name).
  std::string GetSkinFolder(const char* name = nullptr) const;
  std::filesystem::path SkinsFolder() const { return programFolder_ / "skins" / "audio"; }

  void SetAlphaBlend(int on, int percent);

  int mainTopMost = 0;
  int setupTopMost = 0;
  int alphaBlendOn = 0;
  int alphaBlendPercent = 0;
  int showTooltip = 1;
  int autoRunWithWin = 0;
  int miniToTray = 0;
  int followParentWnd = 1;
  int snapWithWnd = 1;
  int snapPixel = 10;
  int snapWithPixel = 1;
  int randChangeSkin = 0;
  int playActionSkin = 0;
  std::string skinName = "default";
  int scheduleEnabled = 0;
  int workMode = kWorkModeCloseProgram;
  std::string workTime;  // a decimal time_t; only its time of day counts
  int equalizerVisible = 1;
  int filelistVisible = 1;
  WindowPoint equalizerPosition;
  WindowPoint filelistPosition;
  WindowPoint mainPosition{0, 0};  // as placed by LoadAllSettings, as saved by SaveAllSettings
  int loopMode = 1;
  int randomOrder = 1;
  std::string initFilePath;  // last folder of the file dialogs
  int equalizerPreamp = 0;
  EqualizerBands equalizerBands{};
  int lastPlayIndex = 0;  // the playlist's current item when it was saved
  std::string extList;    // extensions joined by ':'

 private:
  std::string PathOr(const char* path) const { return path != nullptr ? path : iniPath_; }
  // One parse of the file for the rows of `groups`; one edit of it for their values.
  void Load(const char* path, unsigned groups);
  void Save(const char* path, unsigned groups) const;
  void LoadSkin(const platform::ProfileDocument& doc, int keepCurrent);

  std::string iniPath_;
  std::filesystem::path programFolder_;
  platform::CrtRand random_;
};

// Groups of the table's keys, as the loaders and savers take them.
namespace audio_groups {
enum : unsigned {
  kWindowSwitches = 1u << 0,   // the general keys but translucency and docking
  kAlphaBlend = 1u << 1,       // "TRUE,<percent>"
  kAlphaBlendPage = 1u << 2,   // as the general page writes it
  kDocking = 1u << 3,
  kSkinFlags = 1u << 4,        // both flags exactly "TRUE"
  kSkinFlagsOnStart = 1u << 5,  // PlayActionSkin in any case
  kSkinName = 1u << 6,
  kSchedule = 1u << 7,
  kMainCorner = 1u << 8,
  kPanels = 1u << 9,           // panels, modes and the last folder
  kEqualizer = 1u << 10,
  kPlaylist = 1u << 11,
  kFileTypes = 1u << 12,       // read only: nothing writes ExtList
  kGeneral = kWindowSwitches | kAlphaBlend | kDocking,
  kGeneralPage = kWindowSwitches | kAlphaBlendPage,
  kSkin = kSkinFlags | kSkinName,
};
}  // namespace audio_groups

// The declared keys of audio.ini (section, key, group, type, default, range, reading rule).
const settings::Table<CAudioSettings>& AudioSettingsTable();

}  // namespace varnamp
