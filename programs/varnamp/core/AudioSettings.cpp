/*
 * Reads and writes the audio player's settings in an INI file, one group at a time: window
 * switches, skin choice, schedule, and main and panel positions. Each group's Load and Save opens
 * the file named by PathOr(path) and maps keys to fields. The flag readers differ in how strictly
 * they accept "TRUE", so the same text can mean on for one key and off for another.
 * LoadAllSettings runs the three group loaders, then reads the positions and corrects them against
 * the work area and desktop. SaveAllSettings writes the same groups plus the window corner its
 * caller passes in. A generator seeded from the clock at construction picks a skin when a random
 * skin change is on.
 */
#include "programs/varnamp/core/AudioSettings.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/base/crt_rand.h"
#include "platform/base/folders.h"
#include "toolkit/skin/SkinFiles.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/PathHelpers.h"
#include "toolkit/core/SkinTokens.h"

namespace fs = std::filesystem;

namespace varnamp {
namespace {

// Three readings of truth: only exactly "TRUE"; "TRUE" in any case; or any text whose leading
// number is not zero ("1" and "5x" are on, "abc" is off).
bool IsExactlyTrue(const std::string& text) { return text == "TRUE"; }
bool IsTrueAnyCase(const std::string& text) { return strcasecmp(text.c_str(), "TRUE") == 0; }
bool IsNonZeroNumber(const std::string& text) { return std::atoi(text.c_str()) != 0; }
// Saved flags read back unchanged under the exact and any-case readings, but IsNonZeroNumber reads
// "TRUE" as 0.
const char* BoolText(int value) { return value != 0 ? "TRUE" : "FALSE"; }

// 1 only for exactly "TRUE"; the default text stands in for a missing key, so "true" in the file
// is off.
int ExactFlag(const CIniFile& ini, const char* section, const char* key, const char* defaultText) {
  return IsExactlyTrue(ini.GetString(section, key, defaultText)) ? 1 : 0;
}
// Always reads the main section, whatever key is asked for.
int AnyCaseFlag(const CIniFile& ini, const char* key, const char* defaultText) {
  return IsTrueAnyCase(ini.GetString(kMainSetup, key, defaultText)) ? 1 : 0;
}
// Panels are shown when the key is empty or exactly "TRUE".
int ShownFlag(const CIniFile& ini, const char* key) {
  // Only a non-empty value other than exact "TRUE" hides a panel, so "true" or "FALSE" hide it and
  // an empty value shows it.
  const std::string text = ini.GetString(kAssistantSetup, key, "TRUE");
  return text.empty() || text == "TRUE" ? 1 : 0;
}

// "TRUE,60" gives on 1 and 60; "1" gives on with no percent and so 80; "TRUE,5" gives 80;
// "FALSE,50" gives off and 0. Without a comma, head is the whole text.
void ParseAlphaBlend(const std::string& text, int& on, int& percent) {
  const std::size_t comma = text.find(',');
  const std::string head = text.substr(0, comma);
  on = head == "TRUE" || IsNonZeroNumber(head) ? 1 : 0;
  percent = 0;
  // Off keeps percent at 0 instead of the 80 fallback.
  if (on == 0) return;
  if (comma != std::string::npos) percent = std::atoi(text.c_str() + comma + 1);
  // Any percent outside 10..100, including a missing one, becomes 80.
  if (percent < 10 || percent > 100) percent = 80;
}

}  // namespace

// "120,45" gives {120,45}; atoi turns a non-numeric part into 0, and the default "-1,-1" gives
// {-1,-1}.
WindowPoint ParsePointText(std::string_view text) {
  std::string rest(text);
  const std::string x = NextToken(rest, ',');
  return {std::atoi(x.c_str()), std::atoi(rest.c_str())};
}

std::string PointText(WindowPoint point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

// Each axis is checked on its own against [left, right) or [top, bottom). With a work area of
// 0..1920 by 0..1040, {-1,-1} becomes {0,0} and {2000,300} becomes {0,300}.
WindowPoint PlaceMainWindow(WindowPoint saved, const RECT& workArea) {
  WindowPoint placed = saved;
  if (placed.x < workArea.left || placed.x >= workArea.right) placed.x = workArea.left;
  if (placed.y < workArea.top || placed.y >= workArea.bottom) placed.y = workArea.top;
  return placed;
}

// A default-constructed point comes back untouched. Any other point is clamped to [low, high -
// keep]; std::max keeps the range non-empty when the desktop is narrower than keep. With a desktop
// of 0..1920 and keep 50, x 1900 becomes 1870 and x -1 becomes 0.
WindowPoint ClampPanelPosition(WindowPoint saved, const RECT& desktop, int keep) {
  if (saved == WindowPoint{}) return saved;
  const auto clamp = [keep](int value, int low, int high) {
    return std::clamp(value, low, std::max(low, high - keep));
  };
  return {clamp(saved.x, desktop.left, desktop.right), clamp(saved.y, desktop.top, desktop.bottom)};
}

CAudioSettings::CAudioSettings()
    : CAudioSettings(platform::SettingsFolder() / "audio.ini", fs::path(GetExeFolder())) {}

// Seeded with the time in seconds, so two objects built in the same second draw the same skin
// sequence.
CAudioSettings::CAudioSettings(fs::path iniPath, fs::path programFolder)
    : iniPath_(iniPath.string()),
      programFolder_(std::move(programFolder)),
      random_(static_cast<std::uint32_t>(std::time(nullptr))) {}

void CAudioSettings::LoadGeneralSettings(const char* path) {
  const CIniFile ini(PathOr(path));
  const std::string zLayer = ini.GetString(kMainSetup, "WndZLayer", "");
  // "TOPMOST" or a non-zero number is on. Save writes "TOPMOST" or an empty string, and the empty
  // string reads back as off.
  mainTopMost = zLayer == "TOPMOST" || IsNonZeroNumber(zLayer) ? 1 : 0;
  const std::string setupTop = ini.GetString(kMainSetup, "SetupTopMost", "");
  setupTopMost = IsTrueAnyCase(setupTop) || IsNonZeroNumber(setupTop) ? 1 : 0;
  int on = 0;
  int percent = 0;
  // The parsed pair goes through SetAlphaBlend, which stores it without a further range check.
  ParseAlphaBlend(ini.GetString(kMainSetup, "AlphaBlend", "FALSE"), on, percent);
  SetAlphaBlend(on, percent);
  showTooltip = ExactFlag(ini, kMainSetup, "ShowTooltip", "TRUE");
  autoRunWithWin = ExactFlag(ini, kMainSetup, "AutoRunWithWin", "FALSE");
  miniToTray = ExactFlag(ini, kMainSetup, "MiniToTrayico", "FALSE");
  followParentWnd = AnyCaseFlag(ini, "FollowParentWnd", "TRUE");
  snapWithWnd = AnyCaseFlag(ini, "SnapWithWnd", "TRUE");
  snapPixel = ini.GetInt(kMainSetup, "SnapPixel", 10);
  snapWithPixel = AnyCaseFlag(ini, "SnapWithPixel", "TRUE");
}

void CAudioSettings::SaveGeneralSettings(const char* path) const {
  const CIniFile ini(PathOr(path));
  // Off is written as an empty string, not "FALSE"; atoi of it is 0, so it loads as off.
  ini.WriteString(kMainSetup, "WndZLayer", mainTopMost != 0 ? "TOPMOST" : "");
  ini.WriteString(kMainSetup, "SetupTopMost", BoolText(setupTopMost));
  // Written as "TRUE,<percent>", which ParseAlphaBlend reads back to the same percent while that
  // percent is within 10..100.
  const std::string alpha = alphaBlendOn != 0 ? "TRUE," + std::to_string(alphaBlendPercent) : "FALSE";
  ini.WriteString(kMainSetup, "AlphaBlend", alpha.c_str());
  ini.WriteString(kMainSetup, "ShowTooltip", BoolText(showTooltip));
  ini.WriteString(kMainSetup, "AutoRunWithWin", BoolText(autoRunWithWin));
  ini.WriteString(kMainSetup, "MiniToTrayico", BoolText(miniToTray));
  ini.WriteString(kMainSetup, "FollowParentWnd", BoolText(followParentWnd));
  ini.WriteString(kMainSetup, "SnapWithWnd", BoolText(snapWithWnd));
  ini.WriteInt(kMainSetup, "SnapPixel", snapPixel);
  ini.WriteString(kMainSetup, "SnapWithPixel", BoolText(snapWithPixel));
}

void CAudioSettings::LoadSkinSettings(const char* path, int keepCurrent) {
  const CIniFile ini(PathOr(path));
  // Read here in any case, whereas LoadSkinFlags reads the same key exactly, so "true" counts here
  // but not there.
  playActionSkin = AnyCaseFlag(ini, "PlayActionSkin", "FALSE");
  randChangeSkin = ExactFlag(ini, kMainSetup, "RandChangeSkin", "FALSE");
  // A random pick happens only when keepCurrent is 0; with no candidate skins it falls through to
  // DefaultSkin.
  if ((playActionSkin != 0 || randChangeSkin != 0) && keepCurrent == 0) {
    std::string chosen = ChooseRandomSkin();
    if (!chosen.empty()) {
      skinName = std::move(chosen);
      return;
    }
  }
  // The stored name is passed through SafeSkinName before use; a missing key gives "default".
  skinName = skin::SafeSkinName(ini.GetString(kMainSetup, "DefaultSkin", "default"));
}

void CAudioSettings::LoadSkinFlags(const char* path) {
  const CIniFile ini(PathOr(path));
  playActionSkin = ExactFlag(ini, kMainSetup, "PlayActionSkin", "FALSE");
  randChangeSkin = ExactFlag(ini, kMainSetup, "RandChangeSkin", "FALSE");
}

void CAudioSettings::SaveSkinSettings(const char* path) const {
  const CIniFile ini(PathOr(path));
  ini.WriteString(kMainSetup, "RandChangeSkin", BoolText(randChangeSkin));
  ini.WriteString(kMainSetup, "PlayActionSkin", BoolText(playActionSkin));
  ini.WriteString(kMainSetup, "DefaultSkin", skinName.c_str());
}

void CAudioSettings::LoadScheduleSettings(const char* path) {
  const CIniFile ini(PathOr(path));
  workTime = ini.GetString(kMainSetup, "worktime", "");
  workMode = ini.GetInt(kMainSetup, "workmode", 0);
  scheduleEnabled = AnyCaseFlag(ini, "enablemode", "FALSE");
}

void CAudioSettings::SaveScheduleSettings(const char* path) const {
  const CIniFile ini(PathOr(path));
  ini.WriteString(kMainSetup, "worktime", workTime.c_str());
  ini.WriteInt(kMainSetup, "workmode", workMode);
  ini.WriteString(kMainSetup, "enablemode", BoolText(scheduleEnabled));
}

// Each group loader opens the file itself, then one more reader is used for positions and modes.
void CAudioSettings::LoadAllSettings(const RECT& workArea, const RECT& desktop) {
  const char* path = iniPath_.c_str();
  LoadGeneralSettings(path);
  LoadSkinSettings(path, 0);
  LoadScheduleSettings(path);
  const CIniFile ini(iniPath_);
  // A missing WndPosXY parses to {-1,-1}, which PlaceMainWindow moves to the work area's top-left
  // corner.
  mainPosition = PlaceMainWindow(ParsePointText(ini.GetString(kMainSetup, "WndPosXY", "-1,-1")), workArea);
  equalizerVisible = ShownFlag(ini, "EqualizerVisible");
  equalizerPosition = ClampPanelPosition(ParsePointText(ini.GetString(kAssistantSetup, "EqualizerWndXY", "-1,-1")), desktop);
  filelistVisible = ShownFlag(ini, "FilelistVisible");
  filelistPosition = ClampPanelPosition(ParsePointText(ini.GetString(kAssistantSetup, "FilelistWndXY", "-1,-1")), desktop);
  loopMode = AnyCaseFlag(ini, "LoopMode", "TRUE");
  randomOrder = AnyCaseFlag(ini, "PlayMode", "TRUE");
  initFilePath = ini.GetString(kMainSetup, "InitFilePath", "");
  // A start file that no longer exists is forgotten, so the next start opens nothing from it.
  if (!FileExists(initFilePath, true)) initFilePath.clear();
}

// The corner comes from the caller rather than from mainPosition, so the window's current place is
// saved.
void CAudioSettings::SaveAllSettings(WindowPoint windowCorner) const {
  const char* path = iniPath_.c_str();
  SaveGeneralSettings(path);
  SaveSkinSettings(path);
  SaveScheduleSettings(path);
  const CIniFile ini(iniPath_);
  ini.WriteString(kMainSetup, "WndPosXY", PointText(windowCorner).c_str());
  ini.WriteString(kAssistantSetup, "EqualizerVisible", BoolText(equalizerVisible));
  ini.WriteString(kAssistantSetup, "FilelistVisible", BoolText(filelistVisible));
  ini.WriteString(kAssistantSetup, "EqualizerWndXY", PointText(equalizerPosition).c_str());
  ini.WriteString(kAssistantSetup, "FilelistWndXY", PointText(filelistPosition).c_str());
  ini.WriteString(kMainSetup, "LoopMode", BoolText(loopMode));
  ini.WriteString(kMainSetup, "PlayMode", BoolText(randomOrder));
  ini.WriteString(kMainSetup, "InitFilePath", initFilePath.c_str());
}

// An empty string means no candidate skins. Otherwise Next() modulo the count picks one: with 3
// candidates, a draw of 7 picks index 1.
std::string CAudioSettings::ChooseRandomSkin() {
  const std::vector<std::string> candidates = skin::ListSkinCandidates(SkinsFolder());
  if (candidates.empty()) return {};
  return candidates[static_cast<std::size_t>(random_.Next()) % candidates.size()];
}

// A null name means the current skinName; the name is made safe and the result ends with "/".
std::string CAudioSettings::GetSkinFolder(const char* name) const {
  return (SkinsFolder() / skin::SafeSkinName(name != nullptr ? name : skinName)).string() + "/";
}

void CAudioSettings::SetAlphaBlend(int on, int percent) {
  alphaBlendOn = on;
  alphaBlendPercent = percent;
}

}  // namespace varnamp
