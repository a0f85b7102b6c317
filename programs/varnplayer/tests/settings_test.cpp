/*
 * Checks CVideoSettings against real ini files in temporary folders: how each key of [MAIN_SETUP]
 * is read, ranged and defaulted, how saved values read back, and the SafeEndApp marker that shows
 * whether the last run ended in order. Besides the settings object it covers free helpers for the
 * main window's spot, keeping it on the work area, the skin candidates and the picture count. The
 * table tests give VideoSettingsTable a group mask and compare the exact file text written, so one
 * change in key order or format shows up. Loading writes to the file too, which the tests that
 * read the ini back rely on.
 */
#include "programs/varnplayer/core/video_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "temp_folder.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/core/tests/settings_table_check.h"

namespace {
using namespace varnplayer;
using varnplayer_test::TempFolder;

// Short helper so the expected strings below can be built by concatenation.
std::string Int(int value) { return std::to_string(value); }

struct IniCase {
  // Each case's key line is written under a [MAIN_SETUP] header into a fresh file.
  const char* ini;  // lines of [MAIN_SETUP]; null: no file at all
  std::function<std::string(const CVideoSettings&)> value;
  std::string expected;
};

TEST(VideoSettings, ReadsEveryKeyWithItsRule) {
  // Both alpha parts in one string, so a bad switch and a bad percent each show up.
  const auto alpha = [](const CVideoSettings& s) { return Int(s.alphaBlendOn) + "/" + Int(s.alphaBlendPercent); };
  const IniCase cases[] = {
      {nullptr, alpha, "0/0"},
      {nullptr, [](const CVideoSettings& s) { return Int(s.startUpVideo) + Int(s.autoPlayInsertCd) + Int(s.showTooltip) +
                                                      Int(s.allowScreenSaver) + Int(s.playAutoFullScreen) +
                                                      Int(s.recordBreakPos) + Int(s.enableOsd) + Int(s.endPlayEjectCd) +
                                                      Int(s.randChangeSkin) + Int(s.mainTopMost) + Int(s.setupTopMost); },
       "11110111000"},
      {nullptr, [](const CVideoSettings& s) { return Int(s.subPicPlayNum) + "," + Int(s.seekGotoSec) + "," +
                                                      Int(s.skipLength) + "," + Int(s.osdShowPos) + "," +
                                                      Int(s.osdDelay) + "," + Int(s.osdFontSize); },
       "1,10,10,2,4,12"},
      {nullptr, [](const CVideoSettings& s) { return s.skinName + "|" + s.osdFontFace + "|" + s.defaultCd; },
       "default|宋体|"},
      {"AlphaBlend=TRUE,5", alpha, "1/80"},
      {"AlphaBlend=TRUE", alpha, "1/80"},
      {"AlphaBlend=1,50", alpha, "1/50"},
      {"AlphaBlend=true,50", alpha, "0/0"},
      {"AlphaBlend=TRUE,100", alpha, "1/100"},
      {"WndZLayer=1", [](const CVideoSettings& s) { return Int(s.mainTopMost); }, "1"},
      {"WndZLayer=TOPMOST", [](const CVideoSettings& s) { return Int(s.mainTopMost); }, "1"},
      {"WndZLayer=topmost", [](const CVideoSettings& s) { return Int(s.mainTopMost); }, "0"},
      {"SetupTopMost=true", [](const CVideoSettings& s) { return Int(s.setupTopMost); }, "1"},
      {"StartUpVideo=true", [](const CVideoSettings& s) { return Int(s.startUpVideo); }, "0"},
      {"RecordBreakPos=false", [](const CVideoSettings& s) { return Int(s.recordBreakPos); }, "0"},
      {"RecordBreakPos=True", [](const CVideoSettings& s) { return Int(s.recordBreakPos); }, "1"},
      {"OSDShowPos=7", [](const CVideoSettings& s) { return Int(s.osdShowPos); }, "1"},
      {"OSDShowPos=3", [](const CVideoSettings& s) { return Int(s.osdShowPos); }, "3"},
      {"OSDFontSize=40", [](const CVideoSettings& s) { return Int(s.osdFontSize); }, "12"},
      {"OSDFontSize=24", [](const CVideoSettings& s) { return Int(s.osdFontSize); }, "24"},
      {"OSDDelay=-1", [](const CVideoSettings& s) { return Int(s.osdDelay); }, "4"},
      {"OSDDelay=3000", [](const CVideoSettings& s) { return Int(s.osdDelay); }, "3000"},
      {"OSDTextClr=0", [](const CVideoSettings& s) { return Int(static_cast<int>(s.osdTextColor)); }, Int(0x00FF00)},
      {"OSDTextClr=000000FF", [](const CVideoSettings& s) { return Int(static_cast<int>(s.osdTextColor)); }, "255"},
      {"OSDTextBK=00102030", [](const CVideoSettings& s) { return Int(static_cast<int>(s.osdBackColor)); }, Int(0x102030)},
      {"OSDFontFace=", [](const CVideoSettings& s) { return s.osdFontFace; }, "宋体"},
      {"OSDFontFace=Noto Sans", [](const CVideoSettings& s) { return s.osdFontFace; }, "Noto Sans"},
      {"SeekGotoSec=0", [](const CVideoSettings& s) { return Int(s.seekGotoSec); }, "10"},
      {"SeekGotoSec=301", [](const CVideoSettings& s) { return Int(s.seekGotoSec); }, "10"},
      {"SeekGotoSec=300", [](const CVideoSettings& s) { return Int(s.seekGotoSec); }, "300"},
      {"SkipLength=99999999999", [](const CVideoSettings& s) { return Int(s.skipLength); }, "300"},
      {"SkipLength=-5", [](const CVideoSettings& s) { return Int(s.skipLength); }, "0"},
      {"SkipLength=42", [](const CVideoSettings& s) { return Int(s.skipLength); }, "42"},
      {"DefaultSkin=../x", [](const CVideoSettings& s) { return s.skinName; }, "default"},
      {"DefaultSkin=a/b", [](const CVideoSettings& s) { return s.skinName; }, "default"},
      {"DefaultSkin=a\\b", [](const CVideoSettings& s) { return s.skinName; }, "default"},
      {"DefaultSkin=..", [](const CVideoSettings& s) { return s.skinName; }, "default"},
      {"DefaultSkin=", [](const CVideoSettings& s) { return s.skinName; }, "default"},
      {"DefaultSkin=Blue Sky", [](const CVideoSettings& s) { return s.skinName; }, "Blue Sky"},
      {"DefaultCD=E:\\", [](const CVideoSettings& s) { return s.defaultCd; }, "E:\\"},
      {"EndPlayEjectCD=FALSE", [](const CVideoSettings& s) { return Int(s.endPlayEjectCd); }, "0"},
  };
  // Each case gets a new temp folder, so no written key leaks into the next case.
  for (const IniCase& c : cases) {
    TempFolder folder;
    if (c.ini != nullptr) folder.Write("video.ini", std::string("[MAIN_SETUP]\n") + c.ini + "\n");
    CVideoSettings settings(folder / "video.ini", folder.path());
    settings.LoadAllSettings();
    // The streamed key line names the failing case.
    EXPECT_EQ(c.value(settings), c.expected) << (c.ini ? c.ini : "(no file)");
  }
}

TEST(VideoSettings, MainWindowPlacement) {
  const struct {
    const char* saved;
    int width, height;
    ScreenPoint expected;
  } cases[] = {
      {"-1,-1", 1024, 738, {254, 588}},  // t = 193: y = 738 - 107 - 43
      {"0,0", 1024, 738, {254, 588}},
      {"", 1024, 738, {254, 588}},
      {"2000,5", 1024, 738, {0, 5}},     // only x is off the work area
      {"5,738", 1024, 738, {5, 0}},
      {"100,200", 1024, 738, {100, 200}},
      {"-1,-1", 800, 400, {142, 293}},   // t = 24 <= 107: y = H - 107
      {"-1,-1", 1920, 1040, {702, 815}},  // t = 344: y = 1040 - 107 - 118
  };
  // The message names the saved text and screen size that failed.
  for (const auto& c : cases)
    EXPECT_EQ(ComputeMainWindowPosition(c.saved, c.width, c.height), c.expected)
        << c.saved << " on " << c.width << "x" << c.height;
}

TEST(VideoSettings, MainWindowStaysWhollyOnTheWorkArea) {
  const struct {
    ScreenPoint at;
    int width, height, workWidth, workHeight;
    ScreenPoint expected;
  } cases[] = {
      {{142, 293}, 520, 112, 800, 400, {142, 288}},    // the default spot: 112 high pokes 5 below
      {{254, 588}, 520, 112, 1024, 738, {254, 588}},  // inside: unchanged
      {{900, 700}, 520, 112, 1024, 738, {504, 626}},  // a saved spot near the corner
      {{0, 0}, 1200, 900, 1024, 738, {0, 0}},         // larger than the area: the top left stays
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeepWindowOnWorkArea(c.at, c.width, c.height, c.workWidth, c.workHeight), c.expected)
        << c.at.x << "," << c.at.y;
}

TEST(VideoSettings, OrderlyEndMarkerIsFalseWhileRunning) {
  TempFolder folder;
  // The file says the last run ended in order.
  folder.Write("video.ini", "[ASSISTANT_SETUP]\nSafeEndApp=true\n");
  const CIniFile ini((folder / "video.ini").string());
  CVideoSettings first(folder / "video.ini", folder.path());
  first.LoadAllSettings();
  // Loading reads the marker as it stood before, then at once writes FALSE in its place.
  EXPECT_EQ(first.endedNormally, 1);
  EXPECT_EQ(ini.GetString(kAssistantSetup, "SafeEndApp"), "FALSE");  // a crash now leaves FALSE

  // This load finds the FALSE that the first left behind, just as after a crash.
  CVideoSettings afterCrash(folder / "video.ini", folder.path());
  afterCrash.LoadAllSettings();
  EXPECT_EQ(afterCrash.endedNormally, 0);
  // Saving writes TRUE as the orderly end, and the given window spot as "30,40".
  afterCrash.SaveAllSettings(30, 40);
  EXPECT_EQ(ini.GetString(kAssistantSetup, "SafeEndApp"), "TRUE");
  EXPECT_EQ(ini.GetString(kMainSetup, "WndPosXY"), "30,40");
}

TEST(VideoSettings, SaveAndLoadAgainGivesTheSameValues) {
  TempFolder folder;
  // The start folder must exist, or loading forgets it, as the end of this test shows.
  std::filesystem::create_directories(folder / "start");
  CVideoSettings saved(folder / "video.ini", folder.path());
  saved.LoadAllSettings();
  saved.capturePath = "/home/u/Images/VPV_.bmp";
  saved.captureModeIndex = 2;
  saved.mainTopMost = 1;
  saved.setupTopMost = 1;
  saved.SetAlphaBlend(1, 65);
  saved.startUpVideo = 0;
  saved.autoPlayInsertCd = 0;
  saved.showTooltip = 0;
  saved.allowScreenSaver = 0;
  saved.playAutoFullScreen = 1;
  saved.subPicPlayNum = 3;
  saved.seekGotoSec = 25;
  saved.recordBreakPos = 0;
  saved.skipLength = 120;
  saved.skinName = "blue";
  saved.defaultCd = "F:\\";
  saved.endPlayEjectCd = 0;
  saved.initFilePath = (folder / "start").string();
  saved.SaveAllSettings(12, 34);

  // A second object reads the file written above, so every value comes from disk.
  CVideoSettings loaded(folder / "video.ini", folder.path());
  loaded.LoadAllSettings();
  EXPECT_EQ(loaded.capturePath, saved.capturePath);
  EXPECT_EQ(loaded.captureModeIndex, 2);
  EXPECT_EQ(loaded.mainTopMost, 1);
  EXPECT_EQ(loaded.setupTopMost, 1);
  EXPECT_EQ(loaded.alphaBlendOn, 1);
  EXPECT_EQ(loaded.alphaBlendPercent, 65);
  EXPECT_EQ(loaded.startUpVideo + loaded.autoPlayInsertCd + loaded.showTooltip + loaded.allowScreenSaver, 0);
  EXPECT_EQ(loaded.playAutoFullScreen, 1);
  EXPECT_EQ(loaded.subPicPlayNum, 3);
  EXPECT_EQ(loaded.seekGotoSec, 25);
  EXPECT_EQ(loaded.recordBreakPos, 0);
  EXPECT_EQ(loaded.skipLength, 120);
  EXPECT_EQ(loaded.skinName, "blue");
  EXPECT_EQ(loaded.defaultCd, "F:\\");
  EXPECT_EQ(loaded.endPlayEjectCd, 0);
  EXPECT_EQ(loaded.initFilePath, saved.initFilePath);
  // The window spot comes back as the text saved by SaveAllSettings(12, 34).
  EXPECT_EQ(loaded.windowPosition, "12,34");
  EXPECT_EQ(loaded.endedNormally, 1);

  std::filesystem::remove(folder / "start");  // a start folder that went away is forgotten
  CVideoSettings third(folder / "video.ini", folder.path());
  third.LoadAllSettings();
  EXPECT_EQ(third.initFilePath, "");
}

TEST(VideoSettings, RandomSkinIsAFolderWithSkinIniAndNoDot) {
  TempFolder folder;
  // Only folders that hold a skin.ini and have no dot in their name count: "bare" has no skin.ini,
  // "old.skin" has a dot and "loose.ini" is a file.
  folder.Write("skins/blue/skin.ini", "[MAIN]\n");
  folder.Write("skins/green/skin.ini", "[MAIN]\n");
  folder.Write("skins/old.skin/skin.ini", "[MAIN]\n");
  folder.Write("skins/bare/readme.txt", "no skin here");
  folder.Write("skins/loose.ini", "");
  folder.Write("video.ini", "[MAIN_SETUP]\nRandChangeSkin=TRUE\nDefaultSkin=plain\n");
  EXPECT_EQ(ListSkinCandidates(folder / "skins"), (std::vector<std::string>{"blue", "green"}));

  std::set<std::string> chosen;
  // Forty seeds should pick each of the two candidates at least once; none may pick anything else.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    CVideoSettings settings(folder / "video.ini", folder.path());
    settings.SetRandomSeed(seed);
    settings.LoadSkinSettings();
    chosen.insert(settings.skinName);
  }
  EXPECT_EQ(chosen, (std::set<std::string>{"blue", "green"}));

  CVideoSettings keep(folder / "video.ini", folder.path());
  // Keeping the current skin keeps the named "plain" even though no such folder exists.
  keep.LoadSkinSettings(nullptr, 1);  // keep-current: the named skin
  EXPECT_EQ(keep.skinName, "plain");
  // The skin folder ends with a separator.
  EXPECT_EQ(keep.GetSkinFolder(), (folder / "skins" / "plain").string() + "/");

  TempFolder empty;
  empty.Write("video.ini", "[MAIN_SETUP]\nRandChangeSkin=TRUE\nDefaultSkin=plain\n");
  // With no skins folder there is no candidate, so the random choice keeps the named skin.
  CVideoSettings noCandidates(empty / "video.ini", empty.path());
  noCandidates.LoadSkinSettings();
  EXPECT_EQ(noCandidates.skinName, "plain");
}

TEST(VideoSettings, ResumeRecord) {
  TempFolder folder;
  CVideoSettings settings(folder / "video.ini", folder.path());
  const CIniFile ini((folder / "video.ini").string());
  settings.SaveResumeSource(kPlayModeOpenedFiles, "/media/a b.mpg");
  // The position is written as eight hex digits: 90500 becomes 00016184.
  settings.SaveResumePosition(90500);
  settings.SaveResumeChapter(3);
  EXPECT_EQ(ini.GetString(kAssistantSetup, "PlayMode"), "00000041");
  EXPECT_EQ(ini.GetString(kAssistantSetup, "SourceFile"), "/media/a b.mpg");
  EXPECT_EQ(ini.GetString(kAssistantSetup, "TraceToTxt"), "00016184");
  EXPECT_EQ(ini.GetString(kAssistantSetup, "CDChapter"), "00000003");
  // Mode none writes PlayMode as zero and removes SourceFile, whatever text is passed.
  settings.SaveResumeSource(kPlayModeNone, "/ignored");
  EXPECT_EQ(ini.GetString(kAssistantSetup, "PlayMode"), "00000000");
  EXPECT_EQ(ini.GetString(kAssistantSetup, "SourceFile", "<missing>"), "<missing>");
}

TEST(VideoSettings, PictureCountChoices) {
  // Pairs of choice and picture count: 0 to 3 map to 4, 9, 12 and 24, and any other choice falls
  // back to 9.
  const int expected[][2] = {{0, 4}, {1, 9}, {2, 12}, {3, 24}, {4, 9}, {-1, 9}};
  for (const auto& c : expected) EXPECT_EQ(PictureCountForChoice(c[0]), c[1]) << c[0];
}

}  // namespace

TEST(VideoSettings, TableRoundTripKeepsTheFileForm) {
  // The path does not exist; the values are set directly, not loaded.
  CVideoSettings values("/nonexistent/video.ini", "/nonexistent");
  values.capturePath = "/home/u/图片/VPV_.bmp";
  values.captureModeIndex = 2;
  values.mainTopMost = 1;
  values.setupTopMost = 1;
  values.SetAlphaBlend(1, 65);
  values.startUpVideo = 0;
  values.autoPlayInsertCd = 0;
  values.showTooltip = 0;
  values.allowScreenSaver = 0;
  values.playAutoFullScreen = 1;
  values.randChangeSkin = 1;
  values.skinName = "blue";
  values.defaultCd = "/dev/sr1";
  values.endPlayEjectCd = 0;
  values.osdTextColor = 0x00123456;
  values.osdBackColor = 0x00ABCDEF;
  values.osdDelay = 7;
  values.osdShowPos = 3;
  values.osdFontFace = "Noto Sans";
  values.osdFontSize = 20;
  values.enableOsd = 0;
  values.subPicPlayNum = 3;
  values.seekGotoSec = 25;
  values.recordBreakPos = 0;
  values.skipLength = 120;
  values.windowPosition = "12,-34";
  values.initFilePath = "/home/u/视频";
  values.mediaWindowTopMost = 1;
  values.resumeMode = kPlayModeDisc;
  values.resumeSource = "disk:/dev/sr0";
  values.resumePosition = 90500;
  values.resumeChapter = 3;
  // A fresh object with defaults, for ExpectRoundTrip to compare with.
  const CVideoSettings fresh("/nonexistent/video.ini", "/nonexistent");
  // Every group but the general page's form of AlphaBlend (below); SafeEndApp is "TRUE" as
  // the orderly end, written after the start's "FALSE", leaves it.
  settings_test::ExpectRoundTrip(VideoSettingsTable(), values, fresh, ~0u & ~video_groups::kAlphaBlendSwitch,
                                 "[CAPTURE_MODE]\nSavePath=/home/u/图片/VPV_.bmp\nCaptureModeIndex=2\n"
                                 "[MAIN_SETUP]\nWndZLayer=TOPMOST\nSetupTopMost=TRUE\nAlphaBlend=TRUE,65\n"
                                 "StartUpVideo=FALSE\nAutoPlayInsertCd=FALSE\nShowTooltip=FALSE\nAllowScreenSaver=FALSE\n"
                                 "PlayAutoFullScr=TRUE\nRandChangeSkin=TRUE\nDefaultSkin=blue\nDefaultCD=/dev/sr1\n"
                                 "EndPlayEjectCD=FALSE\nOSDTextClr=00123456\nOSDTextBK=00ABCDEF\nOSDDelay=7\n"
                                 "OSDShowPos=3\nOSDFontFace=Noto Sans\nOSDFontSize=20\nEnableOSD=FALSE\n"
                                 "SubPicPlayNum=3\nSeekGotoSec=25\nRecordBreakPos=FALSE\nSkipLength=120\n"
                                 "WndPosXY=12,-34\nInitFilePath=/home/u/视频\nMediaWndTopMost=TRUE\n"
                                 "[ASSISTANT_SETUP]\nSafeEndApp=TRUE\nPlayMode=00000042\nSourceFile=disk:/dev/sr0\n"
                                 "TraceToTxt=00016184\nCDChapter=00000003\n");
  // The general page writes the translucency switch alone.
  settings_test::ExpectRoundTrip(VideoSettingsTable(), values, fresh, video_groups::kGeneralPage,
                                 "[MAIN_SETUP]\nWndZLayer=TOPMOST\nSetupTopMost=TRUE\nAlphaBlend=TRUE\n"
                                 "StartUpVideo=FALSE\nAutoPlayInsertCd=FALSE\nShowTooltip=FALSE\nAllowScreenSaver=FALSE\n"
                                 "PlayAutoFullScr=TRUE\n");
  // While nothing plays the record has no source.
  values.resumeMode = kPlayModeNone;
  // With no source only PlayMode is written, as all zeros.
  settings_test::ExpectRoundTrip(VideoSettingsTable(), values, fresh, video_groups::kResumeSource,
                                 "[ASSISTANT_SETUP]\nPlayMode=00000000\n");
}

TEST(VideoSettings, SavingAGroupWritesOnlyItsKeysAndKeepsTheRest) {
  TempFolder folder;
  // The file has a comment, CRLF line ends and a foreign section, all of which must survive the
  // save.
  folder.Write("video.ini", "; mine\r\n[MAIN_SETUP]\r\nOSDDelay=9\r\nSeekGotoSec=5\r\n\r\n[Other]\r\nX=1\r\n");
  CVideoSettings settings(folder / "video.ini", folder.path());
  settings.LoadAllSettings();
  settings.seekGotoSec = 30;
  settings.osdDelay = 1;  // not in the advanced group
  // Only the advanced group is written: SeekGotoSec in place, SubPicPlayNum added after it,
  // OSDDelay left at 9.
  settings.SaveAdvancedSettings();
  // The appended [ASSISTANT_SETUP] holds the FALSE that loading wrote, with the file's own CRLF
  // line ends.
  EXPECT_EQ(folder.Read("video.ini"),
            "; mine\r\n[MAIN_SETUP]\r\nOSDDelay=9\r\nSeekGotoSec=30\r\nSubPicPlayNum=1\r\n\r\n[Other]\r\nX=1\r\n"
            "[ASSISTANT_SETUP]\r\nSafeEndApp=FALSE\r\n");
}
