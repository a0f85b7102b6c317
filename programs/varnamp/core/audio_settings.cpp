/*
 * Describes every stored setting as a row of one table: section, key, group bits, a reader and an
 * optional writer. Each Load and Save applies that table to the groups asked for. Readers get
 * optional text, empty for a missing key, and use their own default then; rows without a writer
 * are only read. LoadAllSettings reads the profile once and applies the general, skin, schedule,
 * corner and panel groups in that order, then corrects the positions. SaveAllSettings stores the
 * given corner in mainPosition and writes those groups.
 */
#include "programs/varnamp/core/audio_settings.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/base/crt_rand.h"
#include "platform/base/folders.h"
#include "programs/varnamp/core/audio_file_types.h"
#include "toolkit/skin/skin_files.h"
#include "toolkit/core/path_helpers.h"
#include "toolkit/core/settings_table.h"
#include "toolkit/core/skin_tokens.h"

namespace fs = std::filesystem;

namespace varnamp {
namespace {

using namespace audio_groups;
using settings::FlagRow;
using settings::Truth;
using A = CAudioSettings;


// An "x,y" point, kept as written; the loader places it afterwards.
settings::Row<A> PointRow(const char* section, const char* key, unsigned groups, WindowPoint A::*field) {
  // A missing key reads as "-1,-1", which the loader then moves with PlaceMainWindow or
  // ClampPanelPosition.
  return {section, key, groups,
          [field](A& a, const settings::Text& t) { a.*field = ParsePointText(t.value_or("-1,-1")); },
          [field](const A& a) -> settings::Text { return PointText(a.*field); }};
}

settings::Row<A> SkinNameRow() {
  // A missing DefaultSkin reads as "default" and is passed through SafeSkinName; the writer stores
  // skinName as it is.
  return {kMainSetup, "DefaultSkin", kSkinName,
          [](A& a, const settings::Text& t) { a.skinName = skin::SafeSkinName(t.value_or("default")); },
          [](const A& a) -> settings::Text { return a.skinName; }};
}

}  // namespace

// "120,45" gives {120,45}; a non-numeric part becomes 0 through atoi.
WindowPoint ParsePointText(std::string_view text) {
  std::string rest(text);
  const std::string x = NextToken(rest, ',');
  return {std::atoi(x.c_str()), std::atoi(rest.c_str())};
}

std::string PointText(WindowPoint point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

// Each axis falls back to the work area's left or top edge when it lies outside [left, right) or
// [top, bottom); {2000,300} in 0..1920 by 0..1040 becomes {0,300}.
WindowPoint PlaceMainWindow(WindowPoint saved, const RECT& workArea) {
  WindowPoint placed = saved;
  if (placed.x < workArea.left || placed.x >= workArea.right) placed.x = workArea.left;
  if (placed.y < workArea.top || placed.y >= workArea.bottom) placed.y = workArea.top;
  return placed;
}

// A default-constructed point is kept. Other points are clamped to [low, high - keep], never below
// low: with a desktop of 0..1920 and keep 50, x 1900 becomes 1870.
WindowPoint ClampPanelPosition(WindowPoint saved, const RECT& desktop, int keep) {
  if (saved == WindowPoint{}) return saved;
  const auto clamp = [keep](int value, int low, int high) {
    return std::clamp(value, low, std::max(low, high - keep));
  };
  return {clamp(saved.x, desktop.left, desktop.right), clamp(saved.y, desktop.top, desktop.bottom)};
}

const settings::Table<CAudioSettings>& AudioSettingsTable() {
  // Built once, on the first call. AlphaBlend has two rows in different groups and forms, so the
  // group asked for picks one. PlayActionSkin is read exactly under kSkinFlags but in any case,
  // read-only, under kSkinFlagsOnStart. RandChangeSkin belongs to both groups. ExtList is
  // read-only and falls back to kDefaultExtList.
  static const settings::Table<CAudioSettings> table = {
      settings::TopMostRow(kMainSetup, "WndZLayer", kWindowSwitches, &A::mainTopMost),
      settings::TruthOrNumberRow(kMainSetup, "SetupTopMost", kWindowSwitches, &A::setupTopMost),
      settings::AlphaBlendRow(kMainSetup, "AlphaBlend", kAlphaBlend, &A::alphaBlendOn, &A::alphaBlendPercent),
      settings::AlphaBlendRow(kMainSetup, "AlphaBlend", kAlphaBlendPage, &A::alphaBlendOn, &A::alphaBlendPercent,
                              settings::AlphaForm::PercentWhenKept),
      FlagRow(kMainSetup, "ShowTooltip", kWindowSwitches, &A::showTooltip, true, Truth::Exact),
      FlagRow(kMainSetup, "AutoRunWithWin", kWindowSwitches, &A::autoRunWithWin, false, Truth::Exact),
      FlagRow(kMainSetup, "MiniToTrayico", kWindowSwitches, &A::miniToTray, false, Truth::Exact),
      FlagRow(kMainSetup, "FollowParentWnd", kDocking, &A::followParentWnd, true, Truth::AnyCase),
      FlagRow(kMainSetup, "SnapWithWnd", kDocking, &A::snapWithWnd, true, Truth::AnyCase),
      settings::NumberRow(kMainSetup, "SnapPixel", kDocking, &A::snapPixel, 10),
      FlagRow(kMainSetup, "SnapWithPixel", kDocking, &A::snapWithPixel, true, Truth::AnyCase),
      FlagRow(kMainSetup, "RandChangeSkin", kSkinFlags | kSkinFlagsOnStart, &A::randChangeSkin, false, Truth::Exact),
      FlagRow(kMainSetup, "PlayActionSkin", kSkinFlags, &A::playActionSkin, false, Truth::Exact),
      {kMainSetup, "PlayActionSkin", kSkinFlagsOnStart,
       [](A& a, const settings::Text& t) { a.playActionSkin = settings::ReadTruth(t, false, Truth::AnyCase) ? 1 : 0; },
       nullptr},
      SkinNameRow(),
      settings::TextRow(kMainSetup, "worktime", kSchedule, &A::workTime),
      settings::NumberRow(kMainSetup, "workmode", kSchedule, &A::workMode, 0),
      FlagRow(kMainSetup, "enablemode", kSchedule, &A::scheduleEnabled, false, Truth::AnyCase),
      PointRow(kMainSetup, "WndPosXY", kMainCorner, &A::mainPosition),
      FlagRow(kAssistantSetup, "EqualizerVisible", kPanels, &A::equalizerVisible, true, Truth::EmptyOrExact),
      FlagRow(kAssistantSetup, "FilelistVisible", kPanels, &A::filelistVisible, true, Truth::EmptyOrExact),
      PointRow(kAssistantSetup, "EqualizerWndXY", kPanels, &A::equalizerPosition),
      PointRow(kAssistantSetup, "FilelistWndXY", kPanels, &A::filelistPosition),
      FlagRow(kMainSetup, "LoopMode", kPanels, &A::loopMode, true, Truth::AnyCase),
      FlagRow(kMainSetup, "PlayMode", kPanels, &A::randomOrder, true, Truth::AnyCase),
      settings::TextRow(kMainSetup, "InitFilePath", kPanels, &A::initFilePath),
      settings::NumberRow(kMainSetup, "EQBase", kEqualizer, &A::equalizerPreamp, 0),
      settings::NumberListRow(kMainSetup, "EQData", kEqualizer, &A::equalizerBands, "0,0,0,0,0,0,0,0,0,0", 100),
      settings::NumberRow(kMainSetup, "lastplayindex", kPlaylist, &A::lastPlayIndex, 0),
      {kMainSetup, "ExtList", kFileTypes,
       [](A& a, const settings::Text& t) { a.extList = t.value_or(kDefaultExtList); }, nullptr},
  };
  return table;
}

CAudioSettings::CAudioSettings()
    : CAudioSettings(platform::SettingsFolder() / "audio.ini", fs::path(GetExeFolder())) {}

CAudioSettings::CAudioSettings(fs::path iniPath, fs::path programFolder)
    : iniPath_(iniPath.string()),
      programFolder_(std::move(programFolder)),
      random_(static_cast<std::uint32_t>(std::time(nullptr))) {}

void CAudioSettings::Load(const char* path, unsigned groups) {
  AudioSettingsTable().Load(PathOr(path), *this, groups);
}

// The table's save result is dropped.
void CAudioSettings::Save(const char* path, unsigned groups) const {
  (void)AudioSettingsTable().Save(PathOr(path), *this, groups);
}

void CAudioSettings::LoadGeneralSettings(const char* path) { Load(path, kGeneral); }
void CAudioSettings::SaveGeneralSettings(const char* path) const { Save(path, kGeneral); }

void CAudioSettings::LoadSkinSettings(const char* path, int keepCurrent) {
  // The profile is read once and handed to LoadSkin, so the flags and the name come from the same
  // document.
  LoadSkin(platform::ReadProfile(PathOr(path)), keepCurrent);
}

void CAudioSettings::LoadSkin(const platform::ProfileDocument& doc, int keepCurrent) {
  // The flags are read first because they decide whether a random skin replaces DefaultSkin.
  AudioSettingsTable().Load(doc, *this, kSkinFlagsOnStart);
  if ((playActionSkin != 0 || randChangeSkin != 0) && keepCurrent == 0) {
    std::string chosen = ChooseRandomSkin();
    if (!chosen.empty()) {
      skinName = std::move(chosen);
      return;
    }
  }
  // Reached only when no random skin was chosen.
  AudioSettingsTable().Load(doc, *this, kSkinName);
}

// Under kSkinFlags, PlayActionSkin must be exactly "TRUE", unlike the start-up reading.
void CAudioSettings::LoadSkinFlags(const char* path) { Load(path, kSkinFlags); }
void CAudioSettings::SaveSkinSettings(const char* path) const { Save(path, kSkin); }
void CAudioSettings::LoadScheduleSettings(const char* path) { Load(path, kSchedule); }
void CAudioSettings::SaveScheduleSettings(const char* path) const { Save(path, kSchedule); }
void CAudioSettings::SaveGeneralPageSwitches(const char* path) const { Save(path, kGeneralPage); }
void CAudioSettings::SaveDockingSettings(const char* path) const { Save(path, kDocking); }
void CAudioSettings::SaveSkinName(const char* path) const { Save(path, kSkinName); }
void CAudioSettings::SaveSkinFlags(const char* path) const { Save(path, kSkinFlags); }
void CAudioSettings::LoadPlaylistSettings(const char* path) { Load(path, kPlaylist); }
void CAudioSettings::SavePlaylistSettings(const char* path) const { Save(path, kPlaylist); }
void CAudioSettings::LoadFileTypeList(const char* path) { Load(path, kFileTypes); }
void CAudioSettings::LoadEqualizerSettings(const char* path) { Load(path, kEqualizer); }
void CAudioSettings::SaveEqualizerSettings(const char* path) const { Save(path, kEqualizer); }

void CAudioSettings::LoadAllSettings(const RECT& workArea, const RECT& desktop) {
  // One profile read serves all groups, so every value comes from the same state of the file.
  const platform::ProfileDocument doc = platform::ReadProfile(iniPath_);
  AudioSettingsTable().Load(doc, *this, kGeneral);
  LoadSkin(doc, 0);
  AudioSettingsTable().Load(doc, *this, kSchedule | kMainCorner | kPanels);
  // The raw saved points loaded above are corrected only here, after all groups are read.
  mainPosition = PlaceMainWindow(mainPosition, workArea);
  equalizerPosition = ClampPanelPosition(equalizerPosition, desktop);
  filelistPosition = ClampPanelPosition(filelistPosition, desktop);
  // A start file that no longer exists is forgotten.
  if (!FileExists(initFilePath, true)) initFilePath.clear();
}

void CAudioSettings::SaveAllSettings(WindowPoint windowCorner) {
  // The caller's corner replaces mainPosition, so the object keeps what was saved.
  mainPosition = windowCorner;
  Save(nullptr, kGeneral | kSkin | kSchedule | kMainCorner | kPanels);
}

std::string CAudioSettings::ChooseRandomSkin() {
  const std::vector<std::string> candidates = skin::ListSkinCandidates(SkinsFolder());
  if (candidates.empty()) return {};
  // Empty when there are no candidates; otherwise Next() modulo the count, so with 3 candidates a
  // draw of 7 picks index 1.
  return candidates[static_cast<std::size_t>(random_.Next()) % candidates.size()];
}

std::string CAudioSettings::GetSkinFolder(const char* name) const {
  // A null name means the current skinName; the result always ends with "/".
  return (SkinsFolder() / skin::SafeSkinName(name != nullptr ? name : skinName)).string() + "/";
}

void CAudioSettings::SetAlphaBlend(int on, int percent) {
  alphaBlendOn = on;
  alphaBlendPercent = percent;
}

}  // namespace varnamp
