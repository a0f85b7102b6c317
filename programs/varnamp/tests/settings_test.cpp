/*
 * Exercises CAudioSettings against real ini files in a temporary folder. Each fixture load writes
 * audio.ini, builds the settings on that folder, fixes the random seed and reads everything with a
 * work area and a desktop rectangle. The tests cover the defaults, the exact text each key
 * accepts, position clamping, skin-name checks, the random choice among skin folders, and saving
 * then loading again. The last tests go through AudioSettingsTable directly: they check the exact
 * key text it writes, and that saving a single group rewrites keys in place and appends new ones.
 */
#include "programs/varnamp/core/audio_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "tests/support/temp_folder.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/core/tests/settings_table_check.h"

namespace {
using namespace varnamp;
namespace fs = std::filesystem;

// The work area is 32 pixels shorter than the desktop, so y=992 lies outside one and inside the
// other.
constexpr RECT kWorkArea{0, 0, 1280, 992};
constexpr RECT kDesktop{0, 0, 1280, 1024};

class AudioSettingsTest : public ::testing::Test {
 protected:
  // Binary mode writes the bytes exactly as given, and missing parent folders, such as skin
  // subfolders, are created first.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path file = folder_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  // Seed 7 makes any random skin pick repeatable; the settings are returned by value, so each call
  // reads its own fresh file.
  CAudioSettings Load(const std::string& iniText) {
    Write("audio.ini", iniText);
    CAudioSettings settings(folder_ / "audio.ini", folder_.Path());
    settings.SetRandomSeed(7);
    settings.LoadAllSettings(kWorkArea, kDesktop);
    return settings;
  }

  test_support::TempFolder folder_;
};

// With no file every field keeps its default. The panel positions stay at -1,-1, which
// ClampPanelPosition leaves alone. The skin folder is the base folder plus skins/audio/<name>/
// with a trailing slash.
TEST_F(AudioSettingsTest, MissingFileGivesTheDefaults) {
  CAudioSettings settings(folder_ / "none.ini", folder_.Path());
  settings.LoadAllSettings(kWorkArea, kDesktop);
  EXPECT_EQ(settings.mainPosition, (WindowPoint{0, 0}));
  EXPECT_EQ(settings.equalizerVisible, 1);
  EXPECT_EQ(settings.filelistVisible, 1);
  EXPECT_EQ(settings.equalizerPosition, (WindowPoint{-1, -1}));
  EXPECT_EQ(settings.loopMode, 1);
  EXPECT_EQ(settings.randomOrder, 1);
  EXPECT_EQ(settings.showTooltip, 1);
  EXPECT_EQ(settings.followParentWnd, 1);
  EXPECT_EQ(settings.snapWithWnd, 1);
  EXPECT_EQ(settings.snapPixel, 10);
  EXPECT_EQ(settings.alphaBlendOn, 0);
  EXPECT_EQ(settings.mainTopMost, 0);
  EXPECT_EQ(settings.skinName, "default");
  EXPECT_EQ(settings.scheduleEnabled, 0);
  EXPECT_EQ(settings.GetSkinFolder(), (folder_ / "skins/audio/default").string() + "/");
}

// One key line, the section it goes in, a getter for the int field it sets, and the value the load
// must give.
struct TextCase {
  std::string line;  // one line of [MAIN_SETUP] or [ASSISTANT_SETUP]
  bool assistant;
  std::function<int(const CAudioSettings&)> field;
  int expected;
};

TEST_F(AudioSettingsTest, KeyTextsReadByTheirOwnTest) {
  const auto alphaOn = [](const CAudioSettings& s) { return s.alphaBlendOn; };
  const auto alphaPercent = [](const CAudioSettings& s) { return s.alphaBlendPercent; };
  const auto topMost = [](const CAudioSettings& s) { return s.mainTopMost; };
  const auto setupTop = [](const CAudioSettings& s) { return s.setupTopMost; };
  const auto tooltip = [](const CAudioSettings& s) { return s.showTooltip; };
  const auto follow = [](const CAudioSettings& s) { return s.followParentWnd; };
  const auto loop = [](const CAudioSettings& s) { return s.loopMode; };
  const auto equalizer = [](const CAudioSettings& s) { return s.equalizerVisible; };
  const auto schedule = [](const CAudioSettings& s) { return s.scheduleEnabled; };
  const auto tray = [](const CAudioSettings& s) { return s.miniToTray; };
  // Each key has its own rule. AlphaBlend is on only for TRUE or 1, and it takes the percent only
  // inside the accepted range, else 80 (5 and 101 both fall back). WndZLayer is on for TOPMOST or
  // a non-zero number, and SetupTopMost also takes a number. LoopMode and FollowParentWnd ignore
  // case, but FollowParentWnd reads 1 as off. ShowTooltip, MiniToTrayico and EqualizerVisible are
  // on only for exactly TRUE. An empty EqualizerVisible keeps the default 1.
  const std::vector<TextCase> cases = {
      {"AlphaBlend=TRUE", false, alphaPercent, 80},
      {"AlphaBlend=TRUE,50", false, alphaPercent, 50},
      {"AlphaBlend=1,50", false, alphaPercent, 50},
      {"AlphaBlend=TRUE,5", false, alphaPercent, 80},
      {"AlphaBlend=TRUE,101", false, alphaPercent, 80},
      {"AlphaBlend=true,50", false, alphaOn, 0},
      {"AlphaBlend=FALSE", false, alphaOn, 0},
      {"WndZLayer=TOPMOST", false, topMost, 1},
      {"WndZLayer=topmost", false, topMost, 0},
      {"WndZLayer=2", false, topMost, 1},
      {"WndZLayer=", false, topMost, 0},
      {"SetupTopMost=true", false, setupTop, 1},
      {"SetupTopMost=3", false, setupTop, 1},
      {"SetupTopMost=FALSE", false, setupTop, 0},
      {"ShowTooltip=true", false, tooltip, 0},
      {"ShowTooltip=TRUE", false, tooltip, 1},
      {"MiniToTrayico=True", false, tray, 0},
      {"FollowParentWnd=true", false, follow, 1},
      {"FollowParentWnd=1", false, follow, 0},
      {"LoopMode=tRuE", false, loop, 1},
      {"LoopMode=FALSE", false, loop, 0},
      {"enablemode=true", false, schedule, 1},
      {"EqualizerVisible=", true, equalizer, 1},
      {"EqualizerVisible=TRUE", true, equalizer, 1},
      {"EqualizerVisible=true", true, equalizer, 0},
      {"EqualizerVisible=1", true, equalizer, 0},
  };
  for (const TextCase& c : cases) {
    // A fresh file per case, so no key carries over from one case into the next.
    const CAudioSettings settings = Load(std::string(c.assistant ? "[ASSISTANT_SETUP]\n" : "[MAIN_SETUP]\n") + c.line + "\n");
    EXPECT_EQ(c.field(settings), c.expected) << c.line;
  }
}

TEST_F(AudioSettingsTest, MainWindowStaysInsideTheWorkArea) {
  struct Case {
    std::string text;
    WindowPoint expected;
  };
  // Each coordinate is checked on its own against the work area. x=1280 and y=992 lie on the far
  // edges and reset to 0, as do -1, text that is no number, and a missing y.
  for (const Case& c : std::vector<Case>{{"-1,-1", {0, 0}},
                                         {"100,200", {100, 200}},
                                         {"1280,50", {0, 50}},
                                         {"50,992", {50, 0}},
                                         {"abc,7", {0, 7}},
                                         {"300", {300, 0}}}) {
    EXPECT_EQ(Load("[MAIN_SETUP]\nWndPosXY=" + c.text + "\n").mainPosition, c.expected) << c.text;
  }
}

TEST_F(AudioSettingsTest, PanelsOnAMonitorThatIsGoneComeBack) {
  const CAudioSettings settings =
      Load("[ASSISTANT_SETUP]\nEqualizerWndXY=3000,-400\nFilelistWndXY=200,300\n");
  // EqualizerWndXY 3000,-400 lies off the 1280-wide desktop, so x is pulled to 1280 - 32 and y to
  // the top edge; the in-range file list position is untouched.
  EXPECT_EQ(settings.equalizerPosition, (WindowPoint{1280 - 32, 0}));
  EXPECT_EQ(settings.filelistPosition, (WindowPoint{200, 300}));
  EXPECT_EQ(ClampPanelPosition({-1, -1}, kDesktop), (WindowPoint{-1, -1}));
  // A negative x is kept when the desktop rectangle reaches left of zero, here from x=-1920.
  EXPECT_EQ(ClampPanelPosition({-1500, 40}, RECT{-1920, 0, 1280, 1080}), (WindowPoint{-1500, 40}));
}

TEST_F(AudioSettingsTest, SkinNameNeverLeavesTheSkinsFolder) {
  // Any name with a slash, a backslash or a parent reference falls back to default, and so does an
  // empty name; spaces are allowed.
  for (const std::string name : {"../../etc", "a/b", "..", "", "x\\y"}) {
    EXPECT_EQ(Load("[MAIN_SETUP]\nDefaultSkin=" + name + "\n").skinName, "default") << name;
  }
  EXPECT_EQ(Load("[MAIN_SETUP]\nDefaultSkin=Blue Night\n").skinName, "Blue Night");
}

TEST_F(AudioSettingsTest, RandomSkinChoosesAmongFoldersWithASkinFile) {
  Write("skins/audio/alpha/skin.ini", "[MAINSKIN_SETUP]\n");
  Write("skins/audio/beta/skin.ini", "[MAINSKIN_SETUP]\n");
  // gamma has no skin.ini and with.dot has a dot in its name, so neither may be chosen; alpha and
  // beta are the only candidates.
  Write("skins/audio/gamma/readme.txt", "");
  Write("skins/audio/with.dot/skin.ini", "");
  std::set<std::string> seen;
  Write("audio.ini", "[MAIN_SETUP]\nRandChangeSkin=TRUE\nDefaultSkin=zeta\n");
  CAudioSettings settings(folder_ / "audio.ini", folder_.Path());
  settings.SetRandomSeed(1);
  // Twenty loads with seed 1 must hit both candidates.
  for (int i = 0; i < 20; ++i) {
    settings.LoadSkinSettings();
    seen.insert(settings.skinName);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"alpha", "beta"}));
  // With 1 as the second argument, the load keeps DefaultSkin instead of picking at random.
  settings.LoadSkinSettings(nullptr, 1);
  EXPECT_EQ(settings.skinName, "zeta");
}

TEST_F(AudioSettingsTest, RandomSkinWithoutCandidatesFallsBackToDefaultSkin) {
  Write("skins/audio/empty/readme.txt", "");
  // No folder holds a skin.ini, so the random pick has no candidate and DefaultSkin stands.
  EXPECT_EQ(Load("[MAIN_SETUP]\nRandChangeSkin=TRUE\nDefaultSkin=mine\n").skinName, "mine");
  // PlayActionSkin counts in any case at start, only exactly after the skin page.
  Write("skins/audio/one/skin.ini", "");
  // At start PlayActionSkin=true also picks a random skin, and one is the only folder with a
  // skin.ini.
  CAudioSettings settings = Load("[MAIN_SETUP]\nPlayActionSkin=true\nDefaultSkin=mine\n");
  EXPECT_EQ(settings.skinName, "one");
  EXPECT_EQ(settings.playActionSkin, 1);
  // LoadSkinFlags reads PlayActionSkin again, and with lowercase true it turns the flag off.
  settings.LoadSkinFlags();
  EXPECT_EQ(settings.playActionSkin, 0);
}

TEST_F(AudioSettingsTest, InitFilePathIsKeptOnlyWhenItExists) {
  fs::create_directories(folder_ / "music");
  // A folder that exists is kept as written; one that does not becomes empty.
  EXPECT_EQ(Load("[MAIN_SETUP]\nInitFilePath=" + (folder_ / "music").string() + "\n").initFilePath,
            (folder_ / "music").string());
  EXPECT_EQ(Load("[MAIN_SETUP]\nInitFilePath=" + (folder_ / "gone").string() + "\n").initFilePath, "");
}

TEST_F(AudioSettingsTest, SaveAndLoadRoundTrip) {
  CAudioSettings first(folder_ / "rt.ini", folder_.Path());
  first.mainTopMost = 1;
  first.SetAlphaBlend(1, 55);
  first.showTooltip = 0;
  first.snapPixel = 4;
  first.followParentWnd = 0;
  first.skinName = "night";
  first.scheduleEnabled = 1;
  first.workMode = kWorkModeShutdown;
  first.workTime = "1765000000";
  first.equalizerVisible = 0;
  first.equalizerPosition = {40, 50};
  first.filelistPosition = {60, 70};
  first.loopMode = 0;
  first.randomOrder = 0;
  // The main window position is passed in here and comes back below as mainPosition.
  first.SaveAllSettings({120, 130});

  CAudioSettings second(folder_ / "rt.ini", folder_.Path());
  second.LoadAllSettings(kWorkArea, kDesktop);
  EXPECT_EQ(second.mainTopMost, 1);
  EXPECT_EQ(second.alphaBlendOn, 1);
  EXPECT_EQ(second.alphaBlendPercent, 55);
  EXPECT_EQ(second.showTooltip, 0);
  EXPECT_EQ(second.snapPixel, 4);
  EXPECT_EQ(second.followParentWnd, 0);
  EXPECT_EQ(second.skinName, "night");
  EXPECT_EQ(second.scheduleEnabled, 1);
  EXPECT_EQ(second.workMode, kWorkModeShutdown);
  EXPECT_EQ(second.workTime, "1765000000");
  EXPECT_EQ(second.equalizerVisible, 0);
  // filelistVisible was never set on first, so the default 1 comes back.
  EXPECT_EQ(second.filelistVisible, 1);
  EXPECT_EQ(second.equalizerPosition, (WindowPoint{40, 50}));
  EXPECT_EQ(second.filelistPosition, (WindowPoint{60, 70}));
  EXPECT_EQ(second.mainPosition, (WindowPoint{120, 130}));
  EXPECT_EQ(second.loopMode, 0);
  EXPECT_EQ(second.randomOrder, 0);
  // mainTopMost 1 is stored as the word TOPMOST, not as a number.
  EXPECT_EQ(CIniFile((folder_ / "rt.ini").string()).GetString(kMainSetup, "WndZLayer"), "TOPMOST");
}

}  // namespace

// The expected text fixes key order and spelling (several keys are lowercase), TRUE/FALSE for
// switches, non-ASCII values written as they are, and the panel keys under ASSISTANT_SETUP; the
// mask ~0u has every group bit set.
TEST(AudioSettingsTable, RoundTripKeepsTheFileForm) {
  CAudioSettings values("/nonexistent/audio.ini", "/nonexistent");
  values.mainTopMost = 1;
  values.setupTopMost = 1;
  values.SetAlphaBlend(1, 40);
  values.showTooltip = 0;
  values.autoRunWithWin = 1;
  values.miniToTray = 1;
  values.followParentWnd = 0;
  values.snapWithWnd = 0;
  values.snapPixel = 17;
  values.snapWithPixel = 0;
  values.randChangeSkin = 1;
  values.playActionSkin = 1;
  values.skinName = "蓝色";
  values.workTime = "1700000000";
  values.workMode = kWorkModeShutdown;
  values.scheduleEnabled = 1;
  values.equalizerVisible = 0;
  values.filelistVisible = 0;
  values.equalizerPosition = {10, -20};
  values.filelistPosition = {300, 400};
  values.loopMode = 0;
  values.randomOrder = 0;
  values.initFilePath = "/home/u/音乐";
  values.mainPosition = {120, -5};
  values.equalizerPreamp = -3;
  values.equalizerBands = {8, 6, -7, -8, -5, 6, 8, 10, 10, 12};
  values.lastPlayIndex = -1;
  settings_test::ExpectRoundTrip(AudioSettingsTable(), values, CAudioSettings("/nonexistent/audio.ini", "/nonexistent"),
                                 ~0u,
                                 "[MAIN_SETUP]\nWndZLayer=TOPMOST\nSetupTopMost=TRUE\nAlphaBlend=TRUE,40\n"
                                 "ShowTooltip=FALSE\nAutoRunWithWin=TRUE\nMiniToTrayico=TRUE\nFollowParentWnd=FALSE\n"
                                 "SnapWithWnd=FALSE\nSnapPixel=17\nSnapWithPixel=FALSE\nRandChangeSkin=TRUE\n"
                                 "PlayActionSkin=TRUE\nDefaultSkin=蓝色\nworktime=1700000000\nworkmode=1\n"
                                 "enablemode=TRUE\nWndPosXY=120,-5\nLoopMode=FALSE\nPlayMode=FALSE\n"
                                 "InitFilePath=/home/u/音乐\nEQBase=-3\nEQData=8,6,-7,-8,-5,6,8,10,10,12\n"
                                 "lastplayindex=-1\n"
                                 "[ASSISTANT_SETUP]\nEqualizerVisible=FALSE\nFilelistVisible=FALSE\n"
                                 "EqualizerWndXY=10,-20\nFilelistWndXY=300,400\n");
}

// The general page keeps a percentage the file holds and writes the switch alone otherwise;
// the whole-file saver always writes the percentage.
TEST(AudioSettingsTable, TranslucencyFormsOfTheGeneralPageAndTheSaver) {
  // page is the text the general page writes; saver is the text the whole general group writes.
  const struct {
    int on, percent;
    const char* page;
    const char* saver;
  } cases[] = {
      {1, 65, "TRUE,65", "TRUE,65"},
      {1, 0, "TRUE", "TRUE,0"},  // switched on from off: the loader then takes 80
      {1, 101, "TRUE", "TRUE,101"},
      {0, 0, "FALSE", "FALSE"},
  };
  for (const auto& c : cases) {
    CAudioSettings values("/nonexistent/audio.ini", "/nonexistent");
    values.SetAlphaBlend(c.on, c.percent);
    // Each case is stored twice, into a fresh document each time, once per group set; <missing>
    // appears in the comparison when the key is not written at all.
    for (const auto& [groups, expected] : {std::pair{audio_groups::kGeneralPage, c.page},
                                           std::pair{audio_groups::kGeneral, c.saver}}) {
      platform::ProfileDocument doc;
      bool failed = false;
      AudioSettingsTable().Store(doc, values, groups, failed);
      EXPECT_EQ(doc.Get(kMainSetup, "AlphaBlend").value_or("<missing>"), expected) << c.on << "," << c.percent;
    }
  }
}

TEST(AudioSettingsTable, EqualizerAndPlaylistKeysThroughTheTable) {
  test_support::TempFolder folder;
  const std::string ini = (folder / "audio.ini").string();
  // The file holds a leading comment line, a band that is no number and an unknown key, and saving
  // must keep all of them.
  std::ofstream(ini) << "; mine\n[MAIN_SETUP]\nEQData=1,x,3\nOther=kept\n";
  CAudioSettings file(ini, {});
  file.LoadEqualizerSettings();
  file.LoadPlaylistSettings();
  EXPECT_EQ(file.equalizerPreamp, 0);
  // The band x reads as 0 and the missing bands are filled with 0 up to ten; EQBase and
  // lastplayindex are absent and read as 0.
  EXPECT_EQ(file.equalizerBands, (EqualizerBands{1, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(file.lastPlayIndex, 0);
  file.equalizerPreamp = 4;
  file.lastPlayIndex = 2;
  file.SaveEqualizerSettings();
  file.SavePlaylistSettings();
  std::ifstream in(ini);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // EQData is rewritten where it stood and Other stays; the keys new to the file go at the end of
  // the section in save order.
  EXPECT_EQ(text, "; mine\n[MAIN_SETUP]\nEQData=1,0,3,0,0,0,0,0,0,0\nOther=kept\nEQBase=4\nlastplayindex=2\n");
}
