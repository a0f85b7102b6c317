/*
 * Declares every video.ini key once as a row of VideoSettingsTable, each tied to a group bit, a
 * reader into CVideoSettings and a writer from it. The class's loaders and savers only choose
 * group masks and a file. LoadAllSettings reads the groups in a fixed order around the skin choice
 * and then writes the running marker; SaveAllSettings writes its mask in one edit. Free functions
 * place the main window and map the multi-picture choice.
 */
#include "programs/varnplayer/core/video_settings.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/base/crt_rand.h"
#include "platform/base/folders.h"
#include "toolkit/core/path_helpers.h"
#include "toolkit/core/settings_table.h"

namespace fs = std::filesystem;

namespace varnplayer {
namespace {

using namespace video_groups;
using settings::FlagRow;
using settings::NumberRow;
using settings::OutOfRange;
using settings::Range;
using settings::Truth;
using Row = settings::Row<CVideoSettings>;
using V = CVideoSettings;

// Used when OSDFontFace is empty or OSDTextClr reads as 0; kDefaultExtList fills ExtList when the
// key is absent.
constexpr const char* kDefaultOsdFontFace = "宋体";
constexpr COLORREF kDefaultOsdTextColor = RGB(0, 255, 0);
constexpr const char* kDefaultExtList = "mpg:mpeg:avi:dat:vob";


Row SkinNameRow() {
  // The stored name passes through SafeSkinName, and an absent key reads as "default".
  return {kMainSetup, "DefaultSkin", kSkinName,
          [](V& v, const settings::Text& t) { v.skinName = SafeSkinName(t.value_or("default")); },
          [](const V& v) -> settings::Text { return v.skinName; }};
}

// An empty face is the default face; a colour of 0 is the default text colour.
Row OsdFontFaceRow() {
  return {kMainSetup, "OSDFontFace", kOsd,
          [](V& v, const settings::Text& t) {
            v.osdFontFace = t.value_or("");
            if (v.osdFontFace.empty()) v.osdFontFace = kDefaultOsdFontFace;
          },
          [](const V& v) -> settings::Text { return v.osdFontFace; }};
}
Row OsdTextColourRow() {
  return {kMainSetup, "OSDTextClr", kOsd,
          [](V& v, const settings::Text& t) {
            v.osdTextColor = settings::ReadHexNumber(t, 0);
            if (v.osdTextColor == 0) v.osdTextColor = kDefaultOsdTextColor;
          },
          [](const V& v) -> settings::Text { return settings::HexText(v.osdTextColor); }};
}

// Deleted while nothing plays.
Row ResumeSourceRow() {
  return {kAssistantSetup, "SourceFile", kResumeSource,
          [](V& v, const settings::Text& t) { v.resumeSource = t.value_or(""); },
          [](const V& v) -> settings::Text {
            // The writer reads resumeMode, so the mode must be set before the kResumeSource group
            // is saved, as SaveResumeSource does.
            if (v.resumeMode == kPlayModeNone) return std::nullopt;
            return v.resumeSource;
          }};
}

// Bounded, so the resume position (recorded position plus SkipLength) cannot overflow.
constexpr Range kSkipLengthRange{.low = 0, .high = 300, .rule = OutOfRange::Clamp};

}  // namespace

const settings::Table<CVideoSettings>& VideoSettingsTable() {
  // Some keys have two rows in different groups. AlphaBlend is written either as "TRUE,<percent>"
  // or as the switch alone, and AutoPlayInsertCd sits in both the general and CD groups.
  // SafeEndApp has two rows: the kRunning row reads the marker into endedNormally and always
  // writes "FALSE", while the kOrderlyEnd row writes a fixed "TRUE". ExtList has no writer.
  // OutOfRange::Replace rows take their replacement on a bad value, which for OSDShowPos (1)
  // differs from the 2 given before the range.
  static const settings::Table<CVideoSettings> table = {
      settings::TextRow(kCaptureMode, "SavePath", kCapture, &V::capturePath),
      NumberRow(kCaptureMode, "CaptureModeIndex", kCapture, &V::captureModeIndex, 0),
      settings::TopMostRow(kMainSetup, "WndZLayer", kGeneralSwitches, &V::mainTopMost),
      settings::TruthOrNumberRow(kMainSetup, "SetupTopMost", kGeneralSwitches, &V::setupTopMost),
      settings::AlphaBlendRow(kMainSetup, "AlphaBlend", kAlphaBlend, &V::alphaBlendOn, &V::alphaBlendPercent),
      settings::AlphaBlendRow(kMainSetup, "AlphaBlend", kAlphaBlendSwitch, &V::alphaBlendOn, &V::alphaBlendPercent,
                              settings::AlphaForm::Switch),
      FlagRow(kMainSetup, "StartUpVideo", kGeneralSwitches, &V::startUpVideo, true, Truth::Exact),
      FlagRow(kMainSetup, "AutoPlayInsertCd", kGeneralSwitches, &V::autoPlayInsertCd, true, Truth::Exact),
      FlagRow(kMainSetup, "ShowTooltip", kGeneralSwitches, &V::showTooltip, true, Truth::Exact),
      FlagRow(kMainSetup, "AllowScreenSaver", kGeneralSwitches, &V::allowScreenSaver, true, Truth::Exact),
      FlagRow(kMainSetup, "PlayAutoFullScr", kGeneralSwitches, &V::playAutoFullScreen, false, Truth::Exact),
      FlagRow(kMainSetup, "RandChangeSkin", kRandomSkin, &V::randChangeSkin, false, Truth::Exact),
      SkinNameRow(),
      settings::TextRow(kMainSetup, "DefaultCD", kCd, &V::defaultCd),
      FlagRow(kMainSetup, "AutoPlayInsertCd", kCd, &V::autoPlayInsertCd, true, Truth::Exact),
      FlagRow(kMainSetup, "EndPlayEjectCD", kCd, &V::endPlayEjectCd, true, Truth::Exact),
      OsdTextColourRow(),
      settings::HexRow(kMainSetup, "OSDTextBK", kOsd, &V::osdBackColor, 0),
      NumberRow(kMainSetup, "OSDDelay", kOsd, &V::osdDelay, 4, {.low = 0, .high = 3000, .rule = OutOfRange::Replace, .replacement = 4}),
      NumberRow(kMainSetup, "OSDShowPos", kOsd, &V::osdShowPos, 2, {.low = 0, .high = 3, .rule = OutOfRange::Replace, .replacement = 1}),
      OsdFontFaceRow(),
      NumberRow(kMainSetup, "OSDFontSize", kOsd, &V::osdFontSize, 12, {.low = 8, .high = 24, .rule = OutOfRange::Replace, .replacement = 12}),
      FlagRow(kMainSetup, "EnableOSD", kOsd, &V::enableOsd, true, Truth::Exact),
      NumberRow(kMainSetup, "SubPicPlayNum", kAdvanced, &V::subPicPlayNum, 1),
      NumberRow(kMainSetup, "SeekGotoSec", kAdvanced, &V::seekGotoSec, 10, {.low = 1, .high = 300, .rule = OutOfRange::Replace, .replacement = 10}),
      FlagRow(kMainSetup, "RecordBreakPos", kResume, &V::recordBreakPos, true, Truth::AnyCase),
      NumberRow(kMainSetup, "SkipLength", kResume, &V::skipLength, 10, kSkipLengthRange),
      settings::TextRow(kMainSetup, "WndPosXY", kWindowPosition, &V::windowPosition, "-1,-1"),
      {kAssistantSetup, "SafeEndApp", kRunning,
       [](V& v, const settings::Text& t) { v.endedNormally = settings::ReadTruth(t, false, Truth::AnyCase) ? 1 : 0; },
       [](const V&) -> settings::Text { return "FALSE"; }},
      settings::FixedTextRow<V>(kAssistantSetup, "SafeEndApp", kOrderlyEnd, "TRUE"),
      settings::TextRow(kMainSetup, "InitFilePath", kStartFolder, &V::initFilePath),
      FlagRow(kMainSetup, "MediaWndTopMost", kMediaWindow, &V::mediaWindowTopMost, false, Truth::AnyCase),
      settings::HexRow(kAssistantSetup, "PlayMode", kResumeSource, &V::resumeMode, 0),
      ResumeSourceRow(),
      settings::HexRow(kAssistantSetup, "TraceToTxt", kResumePosition, &V::resumePosition, 0),
      settings::HexRow(kAssistantSetup, "CDChapter", kResumeChapter, &V::resumeChapter, 0),
      {kMainSetup, "ExtList", kFileTypes,
       [](V& v, const settings::Text& t) { v.extList = t.value_or(kDefaultExtList); }, nullptr},
  };
  // The local static is built once, on the first call; C++ makes that initialisation thread-safe.
  return table;
}

ScreenPoint ComputeMainWindowPosition(std::string_view savedPosition, int workWidth, int workHeight) {
  const std::string text(savedPosition);
  // Text before the first comma is x and the text after it is y. atoi reads garbage as 0 and a
  // missing comma leaves y at 0, so "-1,-1" and "0,0" both end at the default spot.
  const std::size_t comma = text.find(',');
  ScreenPoint point;
  point.x = std::atoi(text.substr(0, comma).c_str());
  point.y = comma == std::string::npos ? 0 : std::atoi(text.c_str() + comma + 1);
  if (point.x < 0 || point.x >= workWidth) point.x = 0;
  if (point.y < 0 || point.y >= workHeight) point.y = 0;
  // Default spot, e.g. for a 1024x768 area: t = half(417) = 208 > 107, so y = 768-107-half(101) =
  // 611 and x = half(1024-516) = 254.
  if (point.x == 0 && point.y == 0) {
    const auto half = [](int value) { return static_cast<int>(value * 0.5); };
    const int t = half(workHeight - 351);
    point.y = t <= 107 ? workHeight - 107 : workHeight - 107 - half(t - 107);
    point.x = half(workWidth - 516);
  }
  return point;
}

ScreenPoint KeepWindowOnWorkArea(ScreenPoint at, int width, int height, int workWidth, int workHeight) {
  // A window wider or taller than the area is pinned to 0 on that axis rather than going negative.
  if (at.x + width > workWidth) at.x = std::max(0, workWidth - width);
  if (at.y + height > workHeight) at.y = std::max(0, workHeight - height);
  return at;
}

int PictureCountForChoice(int choice) {
  switch (choice) {
    case 0: return 4;
    case 2: return 12;
    case 3: return 24;
    // Choice 1 and any unknown value give 9, matching PictureChoiceShown's fallback to 1.
    default: return 9;
  }
}

int PictureChoiceShown(int choice) { return choice >= 0 && choice <= 3 ? choice : 1; }

CVideoSettings::CVideoSettings()
    : CVideoSettings(platform::SettingsFolder() / "video.ini", fs::path(GetExeFolder())) {}

CVideoSettings::CVideoSettings(fs::path iniPath, fs::path programFolder)
    : iniPath_(iniPath.string()), programFolder_(std::move(programFolder)) {}

void CVideoSettings::Load(const char* path, unsigned groups) {
  // A null path falls back to iniPath_ through PathOr.
  VideoSettingsTable().Load(PathOr(path), *this, groups);
}

void CVideoSettings::Save(const char* path, unsigned groups) const {
  (void)VideoSettingsTable().Save(PathOr(path), *this, groups);
}

void CVideoSettings::LoadCaptureSettings(const char* path) { Load(path, kCapture); }
void CVideoSettings::SaveCaptureSettings(const char* path) const { Save(path, kCapture); }
void CVideoSettings::LoadGeneralSettings(const char* path) { Load(path, kGeneral); }
void CVideoSettings::SaveGeneralSettings(const char* path) const { Save(path, kGeneral); }
void CVideoSettings::SaveGeneralPageSettings(const char* path) const { Save(path, kGeneralPage); }
void CVideoSettings::SaveSkinName(const char* path) const { Save(path, kSkinName); }
void CVideoSettings::SaveRandomSkinFlag(const char* path) const { Save(path, kRandomSkin); }
void CVideoSettings::LoadMediaWindowSettings(const char* path) { Load(path, kMediaWindow); }
void CVideoSettings::SaveMediaWindowSettings(const char* path) const { Save(path, kMediaWindow); }
void CVideoSettings::LoadResumeRecord(const char* path) { Load(path, kResumeRecord); }
void CVideoSettings::LoadFileTypeList(const char* path) { Load(path, kFileTypes); }
void CVideoSettings::LoadRandomSkinFlag(const char* path) { Load(path, kRandomSkin); }

void CVideoSettings::LoadSkinSettings(const char* path, int keepCurrent) {
  // The file is parsed once, and the same document serves both skin steps in LoadSkin.
  LoadSkin(platform::ReadProfile(PathOr(path)), keepCurrent);
}

void CVideoSettings::LoadSkin(const platform::ProfileDocument& doc, int keepCurrent) {
  // The random-skin flag is read first because it decides whether the saved name is used at all.
  VideoSettingsTable().Load(doc, *this, kRandomSkin);
  if (randChangeSkin != 0 && keepCurrent == 0) {
    const std::vector<std::string> candidates = ListSkinCandidates(programFolder_ / "skins");
    if (!candidates.empty()) {
      // A nonzero SetRandomSeed value makes the pick repeatable; otherwise the current time seeds
      // it.
      platform::CrtRand random(randomSeed_ != 0 ? randomSeed_ : static_cast<unsigned>(std::time(nullptr)));
      // Returning here skips loading DefaultSkin, so the random pick stands. With no candidates,
      // the saved name is loaded instead.
      skinName = candidates[static_cast<std::size_t>(random.Next()) % candidates.size()];
      return;
    }
  }
  VideoSettingsTable().Load(doc, *this, kSkinName);
}

void CVideoSettings::SaveSkinSettings(const char* path) const { Save(path, kSkin); }
void CVideoSettings::LoadCdSettings(const char* path) { Load(path, kCd); }
void CVideoSettings::SaveCdSettings(const char* path) const { Save(path, kCd); }
void CVideoSettings::LoadOsdSettings(const char* path) { Load(path, kOsd); }
void CVideoSettings::SaveOsdSettings(const char* path) const { Save(path, kOsd); }
void CVideoSettings::LoadAdvancedSettings(const char* path) { Load(path, kAdvanced); }
void CVideoSettings::SaveAdvancedSettings(const char* path) const { Save(path, kAdvanced); }
void CVideoSettings::LoadResumeSettings(const char* path) { Load(path, kResume); }
void CVideoSettings::SaveResumeSettings(const char* path) const { Save(path, kResume); }

void CVideoSettings::LoadAllSettings() {
  const platform::ProfileDocument doc = platform::ReadProfile(iniPath_);
  const auto& table = VideoSettingsTable();
  // Capture and general groups come first, then the skin choice, then the rest. kMediaWindow, the
  // resume record and ExtList are not loaded here.
  table.Load(doc, *this, kCapture | kGeneral);
  LoadSkin(doc, 0);
  // endedNormally is read here, from the previous run's SafeEndApp, before the next line
  // overwrites it.
  table.Load(doc, *this, kCd | kOsd | kAdvanced | kResume | kWindowPosition | kRunning | kStartFolder);
  Save(nullptr, kRunning);  // a crash leaves "FALSE" behind
  // A start folder that fails FileExists is dropped, so dialogs do not open on it.
  if (!FileExists(initFilePath, true)) initFilePath.clear();
}

void CVideoSettings::SaveAllSettings(int windowLeft, int windowTop) {
  // The position is kept in windowPosition as "left,top", e.g. "120,40", so the kWindowPosition
  // row writes it and later reads see it.
  windowPosition = std::to_string(windowLeft) + "," + std::to_string(windowTop);
  // kSavedOnExit includes kOrderlyEnd, so this replaces the running "FALSE" with "TRUE". The OSD,
  // media-window and resume-record keys are left to their own savers.
  Save(nullptr, kSavedOnExit);
}

void CVideoSettings::SetAlphaBlend(int on, int percent) {
  alphaBlendOn = on;
  alphaBlendPercent = percent;
}

std::string CVideoSettings::GetSkinFolder(const char* name) const {
  // A null name means the current skinName, and the result always ends in '/', e.g.
  // <program>/skins/default/.
  return (programFolder_ / "skins" / (name != nullptr ? std::string(name) : skinName)).string() + "/";
}

void CVideoSettings::SaveResumeSource(int mode, const char* path) {
  resumeMode = mode;
  // A null path stores an empty source, and the mode and source are written together as the
  // kResumeSource group.
  resumeSource = path != nullptr ? path : "";
  Save(nullptr, kResumeSource);
}

void CVideoSettings::SaveResumePosition(int milliseconds) {
  // Only the kResumePosition group is saved, so each position update is a single small edit of the
  // file.
  resumePosition = milliseconds;
  Save(nullptr, kResumePosition);
}

void CVideoSettings::SaveResumeChapter(int chapter) {
  resumeChapter = chapter;
  Save(nullptr, kResumeChapter);
}

}  // namespace varnplayer
