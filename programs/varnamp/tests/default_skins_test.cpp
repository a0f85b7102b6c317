#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <fstream>
#include <iterator>
#include <set>

#include "programs/varnamp/skins/AudioSkinGenerator.h"
#include "programs/varnamp/ui/SkinDialog.h"
#include "tests/support/fake_vm_player.h"
#include "tests/support/temp_folder.h"
#include "toolkit/skin/SkinIni.h"
#include "toolkit/ui/error_dialog.h"

namespace {
namespace fs = std::filesystem;
using namespace varnamp;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path ScreenshotFolder() {
  const char* programs = std::getenv("MORVANE_PROGRAM_DIR");
  fs::path folder = fs::path(programs != nullptr ? programs : ".") / ".." / "screenshots" / "varnamp";
  fs::create_directories(folder);
  return folder;
}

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

TEST_P(DefaultSkinsTest, MainWindowActiveAndInactiveScreenshots) {
  platform::ui::EnsureApplication();
  test_support::TempFolder folder;
  test_support::ScopedEnv autostart("XDG_CONFIG_HOME", (folder / "xdg").string());
  ASSERT_TRUE(audioskin::WriteAudioSkin(GetParam(), folder / "skins" / "audio" / GetParam()));
  std::ofstream(folder / "audio.ini") << "[MAIN_SETUP]\nDefaultSkin=" << GetParam() << "\n";
  FakeVMPlayer* engine = nullptr;
  CPlayerBaseDialog::SetEngineFactory([&]() -> IVMPlayer* {
    engine = FakeVMPlayer::Create();
    engine->AddRef();
    return engine;
  });
  std::vector<std::string> errors;
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest& r) {
    errors.push_back(r.message + " " + r.detail);
    return IDOK;
  });
  {
    CSkinDialog dialog(DialogTemplate{102, "VarnAmp", 200, 80, {}, DS_NOCAPTION, 0}, nullptr,
                       CAudioSettings(folder / "audio.ini", folder.Path()));
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_TRUE(errors.empty()) << errors.front();
    dialog.SetScrollText("SONGTITLE_INFO", "月光下的凤尾竹 - Moonlight Bamboo");
    dialog.SetTimeText("TR_PLAYTIME", "03:27");
    dialog.SetProgressPos("PROGRESS_POS", 40);
    dialog.SetButtonState("LOOPMODE_FUNCTION", 1);
    std::vector<std::uint8_t> bars(19);
    for (std::size_t i = 0; i < bars.size(); ++i) bars[i] = static_cast<std::uint8_t>((i * 7 + 5) % 19);
    for (int k = 0; k < 3; ++k) dialog.DrawFrequency("DRAWGRAPH_INFO", 1, 19, 18, bars.data());
    for (const bool active : {true, false}) {
      QEvent event(active ? QEvent::WindowActivate : QEvent::WindowDeactivate);
      QCoreApplication::sendEvent(dialog.Widget(), &event);
      const QImage shot = dialog.Widget()->grab().toImage();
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

INSTANTIATE_TEST_SUITE_P(Skins, DefaultSkinsTest, ::testing::ValuesIn(audioskin::AudioSkinNames()));

}  // namespace
