/*
 * Writes each audio skin named by AudioSkinNames into a temporary folder and checks it from
 * several sides: the named elements of skin.ini lie inside the mask bitmap, the equalizer and
 * playlist panels hold their expected elements, sizes and colours, and the skin opens both in a
 * skinned dialog and on the options' skin page. Every test is parameterised by skin name, with
 * "default" at scale 1.0 and every other skin at 1.25. The window tests install a fake engine
 * factory and an error-dialog runner before creating windows and reset both at the end, saving PNG
 * screenshots along the way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/ui/resources.h"
#include "programs/varnamp/skins/audio_skin_generator.h"
#include "programs/varnamp/ui/option_pages.h"
#include "programs/varnamp/ui/resource_ids.h"
#include "programs/varnamp/ui/resources.h"
#include "programs/varnamp/ui/skin_dialog.h"
#include "tests/support/fake_vm_player.h"
#include "tests/support/temp_folder.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/core/skin_tokens.h"
#include "toolkit/skin/skin_ini.h"
#include "toolkit/ui/error_dialog.h"

namespace {
namespace fs = std::filesystem;
using namespace varnamp;

// Binary mode hands the bytes to ParseSkinIni unchanged; a file that cannot be opened gives an
// empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Without MORVANE_PROGRAM_DIR the path is built from the current folder; the folder is created on
// every call, so a later save never lacks it.
fs::path ScreenshotFolder() {
  const char* programs = std::getenv("MORVANE_PROGRAM_DIR");
  fs::path folder = fs::path(programs != nullptr ? programs : ".") / ".." / "screenshots" / "varnamp";
  fs::create_directories(folder);
  return folder;
}

// Right and bottom are exclusive edges, so a rectangle ending exactly at the image edge passes,
// while an empty or inverted one fails.
bool Inside(const RECT& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.right > r.left && r.bottom > r.top;
}

class DefaultSkinsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DefaultSkinsTest, EveryRequiredNameInsideItsWindow) {
  test_support::TempFolder folder;
  ASSERT_TRUE(audioskin::WriteAudioSkin(GetParam(), folder.Path()));
  const skin::SkinIni ini = skin::ParseSkinIni(ReadAll(folder / "skin.ini"));
  QImage mask(QString::fromStdString((folder / ini.maskBmp).string()));
  ASSERT_FALSE(mask.isNull());
  ASSERT_NE(ini.activeBmp, ini.mainBmp);
  std::set<std::string> names;
  // Every section's line type has a name and a rect, so one generic lambda checks them all; the
  // names go into a set, so the count of 1 below means present in some section.
  const auto check = [&](const auto& lines) {
    for (const auto& line : lines) {
      names.insert(line.name);
      EXPECT_TRUE(Inside(line.rect, mask.width(), mask.height())) << line.name;
    }
  };
  check(ini.buttons);
  check(ini.progressBars);
  check(ini.timers);
  check(ini.indicators);
  check(ini.scrollInfos);
  check(ini.frequencies);
  for (const char* required :
       {"PLAY_FUNCTION", "PAUSE_FUNCTION", "STOP_FUNCTION", "PLAST_FUNCTION", "PNEXT_FUNCTION", "OPENFILE_FUNCTION",
        "EXIT_FUNCTION", "MINIMIZE_FUNCTION", "MAINMENU_FUNCTION", "EQUALIZER_FUNCTION", "FILELIST_FUNCTION",
        "LOOPMODE_FUNCTION", "SHUFFLE_FUNCTION", "PROGRESS_POS", "SOUND_POS", "LEFTRIGHT_POS", "TR_PLAYTIME",
        "PLAYSTATUE_INFO", "SONGTITLE_INFO", "DRAWGRAPH_INFO"})
    EXPECT_EQ(names.count(required), 1u) << required;
  // Counted over buttons only: exactly four carry state files, one a cursor and one its own mask.
  int withState = 0, withCursor = 0, withMask = 0;
  for (const skin::SkinButtonLine& line : ini.buttons) {
    withState += line.stateFiles ? 1 : 0;
    withCursor += line.cursor.empty() ? 0 : 1;
    withMask += line.mask ? 1 : 0;
  }
  EXPECT_EQ(withState, 4);
  EXPECT_EQ(withCursor, 1);
  EXPECT_EQ(withMask, 1);
  for (const skin::SkinProgressLine& line : ini.progressBars)
    EXPECT_EQ(line.zeroMode, line.name == "LEFTRIGHT_POS" ? 1 : 0) << line.name;
  if (GetParam() == "default") {
    EXPECT_EQ(mask.width(), 320);
    EXPECT_EQ(mask.height(), 128);
    const RECT spectrum = ini.frequencies.at(0).rect;
    EXPECT_EQ(spectrum.right - spectrum.left, 95);
    EXPECT_EQ(spectrum.bottom - spectrum.top, 40);
  }
}

TEST_P(DefaultSkinsTest, PanelFilesNameEveryElementInsideTheirWindows) {
  test_support::TempFolder folder;
  ASSERT_TRUE(audioskin::WriteAudioSkin(GetParam(), folder.Path()));
  // Panel sizes scale with lround, e.g. the equalizer's 320 by 116 becomes 400 by 145 for a
  // non-default skin.
  const double scale = GetParam() == "default" ? 1.0 : 1.25;
  struct Panel {
    const char* file;
    int width, height;
    std::vector<std::string> buttons, bars;
  };
  const std::vector<Panel> panels = {
      {"equalizer.ini", 320, 116, {"CLOSEBTN_FUNCTION", "KEYBTN_FUNCTION", "AUTOBTN_FUNCTION", "SETUPBTN_FUNCTION"},
       {"EQUALIZER_POS", "60BAND_POS", "170BAND_POS", "310BAND_POS", "600BAND_POS", "1KBAND_POS", "3KBAND_POS",
        "6KBAND_POS", "12KBAND_POS", "14BAND_POS", "16BAND_POS"}},
      {"filelist.ini", 240, 244, {"CLOSE_FUNCTION", "ADDBTN_FUNCTION", "DELBTN_FUNCTION", "SELBTN_FUNCTION", "LISTBTN_FUNCTION"}, {}},
  };
  for (const Panel& panel : panels) {
    const skin::SkinIni ini = skin::ParseSkinIni(ReadAll(folder / panel.file));
    QImage mask(QString::fromStdString((folder / ini.maskBmp).string()));
    ASSERT_FALSE(mask.isNull()) << panel.file;
    EXPECT_EQ(mask.width(), static_cast<int>(std::lround(panel.width * scale))) << panel.file;
    EXPECT_EQ(mask.height(), static_cast<int>(std::lround(panel.height * scale))) << panel.file;
    EXPECT_NE(ini.activeBmp, ini.mainBmp) << panel.file;
    std::vector<std::string> buttons, bars;
    for (const skin::SkinButtonLine& line : ini.buttons) {
      buttons.push_back(line.name);
      EXPECT_TRUE(Inside(line.rect, mask.width(), mask.height())) << line.name;
      // Only the equalizer's KEYBTN and AUTOBTN have state files; a state file on any other panel
      // button fails.
      EXPECT_EQ(line.stateFiles.has_value(), line.name == "KEYBTN_FUNCTION" || line.name == "AUTOBTN_FUNCTION") << line.name;
    }
    for (const skin::SkinProgressLine& line : ini.progressBars) {
      bars.push_back(line.name);
      QImage thumb(QString::fromStdString((folder / line.thumbFile1).string()));
      ASSERT_FALSE(thumb.isNull()) << line.name;
      // The bar is widened by its thumb bitmap's size, so the area the thumb covers, not just the
      // track, must lie inside the mask.
      const RECT widened = skin::WidenForThumb(line.rect, line.orientation, thumb.width(), thumb.height());
      EXPECT_TRUE(Inside(widened, mask.width(), mask.height())) << line.name;
      EXPECT_FALSE(line.horizontal) << line.name;
      EXPECT_EQ(line.zeroMode, 1) << line.name;
    }
    // Vectors compare in order, so the sections must list the elements in the expected order as
    // well.
    EXPECT_EQ(buttons, panel.buttons) << panel.file;
    EXPECT_EQ(bars, panel.bars) << panel.file;
    EXPECT_TRUE(ini.scrollInfos.empty() && ini.frequencies.empty() && ini.timers.empty()) << "panels have three sections";
  }
  // The list: light text on a dark field, inside the playlist panel.
  const CIniFile list((folder / "filelist.ini").string());
  // The sum of the three channels runs from 0 to 765: text must exceed 480 and the background stay
  // under 120.
  const auto brightness = [](DWORD c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
  const DWORD text = list.GetHex("FILELIST_INFO", "TEXTCOLOR", 0x808080);
  const DWORD back = list.GetHex("FILELIST_INFO", "BKGNDCOLOR", 0xFFFFFF);
  EXPECT_GT(brightness(text), 3 * 160);
  EXPECT_LT(brightness(back), 3 * 40);
  // The playing item is drawn in the highlight text colour: it must stand out from the rest.
  const COLORREF playing = GetSysColor(COLOR_HIGHLIGHTTEXT);
  // The largest single-channel difference, not the sum, must reach 96 for the playing item to
  // stand out.
  const int apart = std::max({std::abs(GetRValue(text) - GetRValue(playing)), std::abs(GetGValue(text) - GetGValue(playing)),
                              std::abs(GetBValue(text) - GetBValue(playing))});
  EXPECT_GE(apart, 96) << std::hex << text;
  EXPECT_NE(list.GetHex("FILELIST_INFO", "SCROLLCLR", 0xFFFFFF), 0xFFFFFFu);
  const std::string rectText = list.GetString("FILELIST_INFO", "wndrect", "0,0,0,0");
  const RECT listRect = ParseRectTokens(rectText);
  EXPECT_TRUE(Inside(listRect, static_cast<int>(std::lround(240 * scale)), static_cast<int>(std::lround(244 * scale))))
      << rectText;
  // For a scaled skin the list must be taller than 187.5 pixels.
  EXPECT_GT(listRect.bottom - listRect.top, 150 * scale);
}

TEST_P(DefaultSkinsTest, MainWindowActiveAndInactiveScreenshots) {
  platform::ui::EnsureApplication();
  test_support::TempFolder folder;
  test_support::ScopedEnv autostart("XDG_CONFIG_HOME", (folder / "xdg").string());
  ASSERT_TRUE(audioskin::WriteAudioSkin(GetParam(), folder / "skins" / "audio" / GetParam()));
  std::ofstream(folder / "audio.ini") << "[MAIN_SETUP]\nDefaultSkin=" << GetParam() << "\n";
  FakeVMPlayer* engine = nullptr;
  // The factory stores the engine through the captured reference; AddRef keeps it alive until the
  // Release at the end, which runs only if an engine was made.
  CPlayerBaseDialog::SetEngineFactory([&]() -> IVMPlayer* {
    engine = FakeVMPlayer::Create();
    engine->AddRef();
    return engine;
  });
  std::vector<std::string> errors;
  // Each error is recorded and answered with IDOK, so no modal dialog can block the test.
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest& r) {
    errors.push_back(r.message + " " + r.detail);
    return IDOK;
  });
  {
    // The dialog lives in its own scope so it is destroyed before the factory and runner are reset
    // below.
    CSkinDialog dialog(DialogTemplate{102, "VarnAmp", 200, 80, {}, DS_NOCAPTION, 0}, nullptr,
                       CAudioSettings(folder / "audio.ini", folder.Path()));
    ASSERT_TRUE(dialog.Create(nullptr));
    // The message after << is built only on failure, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    dialog.SetScrollText("SONGTITLE_INFO", "月光下的凤尾竹 - Moonlight Bamboo");
    dialog.SetTimeText("TR_PLAYTIME", "03:27");
    dialog.SetProgressPos("PROGRESS_POS", 40);
    dialog.SetButtonState("LOOPMODE_FUNCTION", 1);
    std::vector<std::uint8_t> bars(19);
    // Levels come out of (i * 7 + 5) % 19, e.g. 5, 12, 0, 7, so they stay within the maximum of 18
    // passed below.
    for (std::size_t i = 0; i < bars.size(); ++i) bars[i] = static_cast<std::uint8_t>((i * 7 + 5) % 19);
    for (int k = 0; k < 3; ++k) dialog.DrawFrequency("DRAWGRAPH_INFO", 1, 19, 18, bars.data());
    for (const bool active : {true, false}) {
      // Activation events are sent straight to the widget, so both pictures are taken without a
      // window manager.
      QEvent event(active ? QEvent::WindowActivate : QEvent::WindowDeactivate);
      QCoreApplication::sendEvent(dialog.Widget(), &event);
      const QImage shot = dialog.Widget()->grab().toImage();
      // 320 for default, 400 (320 times 1.25) for the others.
      EXPECT_EQ(shot.width(), GetParam() == "default" ? 320 : 400);
      ASSERT_TRUE(shot.save(QString::fromStdString(
          (ScreenshotFolder() / ("main_" + GetParam() + (active ? "_active.png" : "_inactive.png"))).string())));
    }
    dialog.DestroyWindow();
  }
  CPlayerBaseDialog::SetEngineFactory(nullptr);
  toolkit::SetErrorDialogRunner(nullptr);
  if (engine != nullptr) engine->Release();
}

// The options' skin page shows the skin's own picture, which fills the preview frame.
TEST_P(DefaultSkinsTest, TheSkinPageShowsAPreviewFillingItsFrame) {
  platform::ui::EnsureApplication();
  RegisterAudioPlayerResources();
  test_support::TempFolder folder;
  ASSERT_TRUE(audioskin::WriteAudioSkin(GetParam(), folder / "skins" / "audio" / GetParam()));
  CAudioSettings settings(folder / "audio.ini", folder.Path());
  settings.skinName = GetParam();
  CSkinPage page(settings.IniPath(), settings.SkinsFolder());
  page.Fill(settings);
  ASSERT_TRUE(page.Create(nullptr));
  // The no-preview bitmap: a preview equal to it would mean the skin's picture was not loaded.
  const QImage standIn = platform::ui::LoadBitmapResource(kBitmapNoPreview);
  EXPECT_NE(page.Preview().convertToFormat(QImage::Format_RGB32), standIn.convertToFormat(QImage::Format_RGB32));
  const QRect frame = page.GetDlgItem(1030)->Widget()->geometry();
  // The preview is exactly 4 pixels smaller than the frame in both width and height.
  EXPECT_EQ(page.Preview().size(), frame.size() - QSize(4, 4));
  EXPECT_EQ(standIn.size(), frame.size() - QSize(4, 4)) << "the stand-in fills the frame too";
  const QImage shot = page.Widget()->grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromStdString((ScreenshotFolder() / ("skin_page_" + GetParam() + ".png")).string())));
  page.DestroyWindow();
}

// Each test runs once per name returned by AudioSkinNames.
INSTANTIATE_TEST_SUITE_P(Skins, DefaultSkinsTest, ::testing::ValuesIn(audioskin::AudioSkinNames()));

}  // namespace
