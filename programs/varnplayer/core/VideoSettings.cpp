/*
 * Loads and saves the video player's options in one ini file. Each group (capture, general, skin,
 * CD, on-screen display, advanced, resume) has its own Load and Save taking a path.
 * LoadAllSettings and SaveAllSettings run them over the object's own ini path and add the window
 * position, the last source file and an end-of-run flag. Flags are stored as "TRUE" or "FALSE";
 * most read as on only for the exact text "TRUE", and a few in any case or as a non-zero number.
 * Free functions place the main window on the work area and map a picture-count choice.
 */
#include "programs/varnplayer/core/VideoSettings.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/base/crt_rand.h"
#include "platform/base/folders.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/core/PathHelpers.h"

namespace fs = std::filesystem;

namespace varnplayer {
namespace {

constexpr const char* kDefaultOsdFontFace = "宋体";
constexpr COLORREF kDefaultOsdTextColor = RGB(0, 255, 0);

// Case matters here: "true" or "True" reads as off.
bool IsExactlyTrue(const std::string& text) { return text == "TRUE"; }
bool IsTrueAnyCase(const std::string& text) { return strcasecmp(text.c_str(), "TRUE") == 0; }
// atoi reads leading digits only, so "1" and "12x" count as on, while "TRUE" and an empty text do
// not.
bool StartsWithNonZeroNumber(const std::string& text) { return std::atoi(text.c_str()) != 0; }
const char* BoolText(int value) { return value != 0 ? "TRUE" : "FALSE"; }

// A missing key reads as defaultText, so its default is on only when that text is exactly "TRUE".
int ReadFlag(const CIniFile& ini, const char* key, const char* defaultText) {
  return IsExactlyTrue(ini.GetString(kMainSetup, key, defaultText)) ? 1 : 0;
}

// A value outside low to high becomes the replacement, not the nearer bound: an OSDShowPos of 7
// reads as 1, though a missing one reads as 2.
int ReadLimited(const CIniFile& ini, const char* key, int defaultValue, int low, int high, int replacement) {
  const int value = ini.GetInt(kMainSetup, key, defaultValue);
  return value < low || value > high ? replacement : value;
}

// Translucency: "TRUE,<percent>" (or a non-zero number before the comma) is on.
void ParseAlphaBlend(const std::string& text, int& on, int& percent) {
  // "TRUE,50" is on at 50. "TRUE" and "1,5" are on at 80, since a missing or out-of-range percent
  // becomes 80. "FALSE,50" is off at 0.
  const std::size_t comma = text.find(',');
  const std::string head = text.substr(0, comma);
  if (head != "TRUE" && !StartsWithNonZeroNumber(head)) {
    on = 0;
    percent = 0;
    return;
  }
  on = 1;
  percent = comma == std::string::npos ? 0 : std::atoi(text.c_str() + comma + 1);
  if (percent < 10 || percent > 100) percent = 80;
}

}  // namespace

// Both parts are parsed from "x,y", and a part outside the work area becomes 0. When both end up
// 0, as with the default "-1,-1" or a saved "0,0", a default place is computed. For a 1920x1080
// work area that is x = 702, and since half of 729 is 364, above 107, y = 1080 - 107 - 128 = 845.
ScreenPoint ComputeMainWindowPosition(std::string_view savedPosition, int workWidth, int workHeight) {
  const std::string text(savedPosition);
  const std::size_t comma = text.find(',');
  ScreenPoint point;
  point.x = std::atoi(text.substr(0, comma).c_str());
  point.y = comma == std::string::npos ? 0 : std::atoi(text.c_str() + comma + 1);
  if (point.x < 0 || point.x >= workWidth) point.x = 0;
  if (point.y < 0 || point.y >= workHeight) point.y = 0;
  if (point.x == 0 && point.y == 0) {
    const auto half = [](int value) { return static_cast<int>(value * 0.5); };
    const int t = half(workHeight - 351);
    point.y = t <= 107 ? workHeight - 107 : workHeight - 107 - half(t - 107);
    point.x = half(workWidth - 516);
  }
  return point;
}

// Pulls the window back only when it runs past the right or bottom edge, and never to a negative
// coordinate.
ScreenPoint KeepWindowOnWorkArea(ScreenPoint at, int width, int height, int workWidth, int workHeight) {
  if (at.x + width > workWidth) at.x = std::max(0, workWidth - width);
  if (at.y + height > workHeight) at.y = std::max(0, workHeight - height);
  return at;
}

// Choice 1 and any unknown choice give 9.
int PictureCountForChoice(int choice) {
  switch (choice) {
    case 0: return 4;
    case 2: return 12;
    case 3: return 24;
    default: return 9;
  }
}

CVideoSettings::CVideoSettings()
    : CVideoSettings(platform::SettingsFolder() / "video.ini", fs::path(GetExeFolder())) {}

CVideoSettings::CVideoSettings(fs::path iniPath, fs::path programFolder)
    : iniPath_(iniPath.string()), programFolder_(std::move(programFolder)) {}

void CVideoSettings::LoadCaptureSettings(const char* path) {
  const CIniFile ini(PathOr(path));
  capturePath = ini.GetString(kCaptureMode, "SavePath", "");
  captureModeIndex = ini.GetInt(kCaptureMode, "CaptureModeIndex", 0);
}

void CVideoSettings::SaveCaptureSettings(const char* path) const {
  const CIniFile ini(PathOr(path));
  ini.WriteString(kCaptureMode, "SavePath", capturePath.c_str());
  ini.WriteInt(kCaptureMode, "CaptureModeIndex", captureModeIndex);
}

void CVideoSettings::LoadGeneralSettings(const char* path) {
  const CIniFile ini(PathOr(path));
  const std::string zLayer = ini.GetString(kMainSetup, "WndZLayer", "");
  // Saved back as "TOPMOST" or an empty text, and both read back as they were.
  mainTopMost = zLayer == "TOPMOST" || StartsWithNonZeroNumber(zLayer) ? 1 : 0;
  const std::string setupTop = ini.GetString(kMainSetup, "SetupTopMost", "");
  setupTopMost = IsTrueAnyCase(setupTop) || StartsWithNonZeroNumber(setupTop) ? 1 : 0;
  int on = 0;
  int percent = 0;
  ParseAlphaBlend(ini.GetString(kMainSetup, "AlphaBlend", "FALSE"), on, percent);
  SetAlphaBlend(on, percent);
  startUpVideo = ReadFlag(ini, "StartUpVideo", "TRUE");
  autoPlayInsertCd = ReadFlag(ini, "AutoPlayInsertCd", "TRUE");
  showTooltip = ReadFlag(ini, "ShowTooltip", "TRUE");
  allowScreenSaver = ReadFlag(ini, "AllowScreenSaver", "TRUE");
  playAutoFullScreen = ReadFlag(ini, "PlayAutoFullScr", "FALSE");
}

void CVideoSettings::SaveGeneralSettings(const char* path) const {
  const CIniFile ini(PathOr(path));
  ini.WriteString(kMainSetup, "WndZLayer", mainTopMost != 0 ? "TOPMOST" : "");
  ini.WriteString(kMainSetup, "SetupTopMost", BoolText(setupTopMost));
  // Written as "TRUE,<percent>" so that ParseAlphaBlend reads the same percent back.
  const std::string alpha = alphaBlendOn != 0 ? "TRUE," + std::to_string(alphaBlendPercent) : "FALSE";
  ini.WriteString(kMainSetup, "AlphaBlend", alpha.c_str());
  ini.WriteString(kMainSetup, "StartUpVideo", BoolText(startUpVideo));
  ini.WriteString(kMainSetup, "AutoPlayInsertCd", BoolText(autoPlayInsertCd));
  ini.WriteString(kMainSetup, "ShowTooltip", BoolText(showTooltip));
  ini.WriteString(kMainSetup, "AllowScreenSaver", BoolText(allowScreenSaver));
  ini.WriteString(kMainSetup, "PlayAutoFullScr", BoolText(playAutoFullScreen));
}

void CVideoSettings::LoadRandomSkinFlag(const char* path) {
  const CIniFile ini(PathOr(path));
  randChangeSkin = ReadFlag(ini, "RandChangeSkin", "FALSE");
}

void CVideoSettings::LoadSkinSettings(const char* path, int keepCurrent) {
  LoadRandomSkinFlag(path);
  // A random skin is picked only when the flag is on, keepCurrent is 0 and the skins folder offers
  // candidates; otherwise DefaultSkin is used.
  if (randChangeSkin != 0 && keepCurrent == 0) {
    const std::vector<std::string> candidates = ListSkinCandidates(programFolder_ / "skins");
    if (!candidates.empty()) {
      // A non-zero randomSeed_ makes the pick repeatable; otherwise the current time seeds it.
      platform::CrtRand random(randomSeed_ != 0 ? randomSeed_ : static_cast<unsigned>(std::time(nullptr)));
      skinName = candidates[static_cast<std::size_t>(random.Next()) % candidates.size()];
      return;
    }
  }
  const CIniFile ini(PathOr(path));
  skinName = SafeSkinName(ini.GetString(kMainSetup, "DefaultSkin", "default"));
}

void CVideoSettings::SaveSkinSettings(const char* path) const {
  const CIniFile ini(PathOr(path));
  ini.WriteString(kMainSetup, "RandChangeSkin", BoolText(randChangeSkin));
  ini.WriteString(kMainSetup, "DefaultSkin", skinName.c_str());
}

void CVideoSettings::LoadCdSettings(const char* path) {
  const CIniFile ini(PathOr(path));
  defaultCd = ini.GetString(kMainSetup, "DefaultCD", "");
  // LoadGeneralSettings reads the same key; read from one file, both give the same value.
  autoPlayInsertCd = ReadFlag(ini, "AutoPlayInsertCd", "TRUE");
  endPlayEjectCd = ReadFlag(ini, "EndPlayEjectCD", "TRUE");
}

void CVideoSettings::SaveCdSettings(const char* path) const {
  const CIniFile ini(PathOr(path));
  ini.WriteString(kMainSetup, "DefaultCD", defaultCd.c_str());
  ini.WriteString(kMainSetup, "AutoPlayInsertCd", BoolText(autoPlayInsertCd));
  ini.WriteString(kMainSetup, "EndPlayEjectCD", BoolText(endPlayEjectCd));
}

void CVideoSettings::LoadOsdSettings(const char* path) {
  const CIniFile ini(PathOr(path));
  enableOsd = ReadFlag(ini, "EnableOSD", "TRUE");
  osdShowPos = ReadLimited(ini, "OSDShowPos", 2, 0, 3, 1);
  osdDelay = ReadLimited(ini, "OSDDelay", 4, 0, 3000, 4);
  osdFontFace = ini.GetString(kMainSetup, "OSDFontFace", "");
  if (osdFontFace.empty()) osdFontFace = kDefaultOsdFontFace;
  osdFontSize = ReadLimited(ini, "OSDFontSize", 12, 8, 24, 12);
  // A stored 0, like a missing key, falls back to the default green, so black cannot be kept as
  // the text colour.
  osdTextColor = ini.GetHex(kMainSetup, "OSDTextClr", 0);
  if (osdTextColor == 0) osdTextColor = kDefaultOsdTextColor;
  osdBackColor = ini.GetHex(kMainSetup, "OSDTextBK", 0);
}

void CVideoSettings::LoadAdvancedSettings(const char* path) {
  const CIniFile ini(PathOr(path));
  subPicPlayNum = ini.GetInt(kMainSetup, "SubPicPlayNum", 1);
  seekGotoSec = ReadLimited(ini, "SeekGotoSec", 10, 1, 300, 10);
}

void CVideoSettings::SaveAdvancedSettings(const char* path) const {
  const CIniFile ini(PathOr(path));
  ini.WriteInt(kMainSetup, "SubPicPlayNum", subPicPlayNum);
  ini.WriteInt(kMainSetup, "SeekGotoSec", seekGotoSec);
}

void CVideoSettings::LoadResumeSettings(const char* path) {
  const CIniFile ini(PathOr(path));
  // Read in any case, unlike the flags that ReadFlag reads.
  recordBreakPos = IsTrueAnyCase(ini.GetString(kMainSetup, "RecordBreakPos", "TRUE")) ? 1 : 0;
  // Bounded, so the resume position (recorded position plus this) cannot overflow.
  skipLength = std::clamp(ini.GetInt(kMainSetup, "SkipLength", 10), 0, 300);
}

void CVideoSettings::SaveResumeSettings(const char* path) const {
  const CIniFile ini(PathOr(path));
  ini.WriteString(kMainSetup, "RecordBreakPos", BoolText(recordBreakPos));
  ini.WriteInt(kMainSetup, "SkipLength", skipLength);
}

void CVideoSettings::LoadAllSettings() {
  const char* path = iniPath_.c_str();
  LoadCaptureSettings(path);
  LoadGeneralSettings(path);
  // A keepCurrent of 0 lets a random skin be picked again at each full load.
  LoadSkinSettings(path, 0);
  LoadCdSettings(path);
  LoadOsdSettings(path);
  LoadAdvancedSettings(path);
  LoadResumeSettings(path);
  const CIniFile ini(iniPath_);
  savedWindowPosition_ = ini.GetString(kMainSetup, "WndPosXY", "-1,-1");
  endedNormally = IsTrueAnyCase(ini.GetString(kAssistantSetup, "SafeEndApp", "FALSE")) ? 1 : 0;
  ini.WriteString(kAssistantSetup, "SafeEndApp", "FALSE");  // a crash leaves "FALSE" behind
  initFilePath = ini.GetString(kMainSetup, "InitFilePath", "");
  // A stored path that FileExists rejects is cleared.
  if (!FileExists(initFilePath, true)) initFilePath.clear();
}

void CVideoSettings::SaveAllSettings(int windowLeft, int windowTop) const {
  const char* path = iniPath_.c_str();
  SaveCaptureSettings(path);
  SaveGeneralSettings(path);
  SaveSkinSettings(path);
  SaveCdSettings(path);
  SaveAdvancedSettings(path);
  SaveResumeSettings(path);
  const CIniFile ini(iniPath_);
  const std::string position = std::to_string(windowLeft) + "," + std::to_string(windowTop);
  ini.WriteString(kMainSetup, "WndPosXY", position.c_str());
  // Set only here, after every group has been saved, so the next LoadAllSettings sees "TRUE" only
  // after a run that got this far.
  ini.WriteString(kAssistantSetup, "SafeEndApp", "TRUE");
  ini.WriteString(kMainSetup, "InitFilePath", initFilePath.c_str());
}

void CVideoSettings::SetAlphaBlend(int on, int percent) {
  alphaBlendOn = on;
  alphaBlendPercent = percent;
}

std::string CVideoSettings::GetSkinFolder(const char* name) const {
  // A null name means the current skin. With program folder /opt/vp and skin blue, the result is
  // "/opt/vp/skins/blue/", always with a trailing slash.
  return (programFolder_ / "skins" / (name != nullptr ? std::string(name) : skinName)).string() + "/";
}

void CVideoSettings::SaveResumeSource(int mode, const char* path) const {
  const CIniFile ini(iniPath_);
  ini.WriteHex(kAssistantSetup, "PlayMode", static_cast<DWORD>(mode));
  // For kPlayModeNone the source is written with no value; otherwise a null path is stored as an
  // empty text.
  ini.WriteString(kAssistantSetup, "SourceFile", mode == kPlayModeNone ? nullptr : (path != nullptr ? path : ""));
}

void CVideoSettings::SaveResumePosition(int milliseconds) const {
  CIniFile(iniPath_).WriteHex(kAssistantSetup, "TraceToTxt", static_cast<DWORD>(milliseconds));
}

void CVideoSettings::SaveResumeChapter(int chapter) const {
  CIniFile(iniPath_).WriteHex(kAssistantSetup, "CDChapter", static_cast<DWORD>(chapter));
}

}  // namespace varnplayer
