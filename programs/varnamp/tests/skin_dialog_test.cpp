/*
 * Drives CSkinDialog end to end on a Qt application. Each test writes skins under the temp
 * folder's skins/audio, opens the dialog over a temp audio.ini and checks the window it builds.
 * The fixture swaps in an engine factory that hands out a FakeVMPlayer, or nothing. It also swaps
 * in an error-dialog runner that records each message instead of showing it, so failures during
 * Create can be read from errors_. Tests cover window shape and elements, active pictures, failing
 * skin loads, a missing engine, spectrum data from another thread, and panel positions written
 * back on destroy.
 */
#include "programs/varnamp/ui/skin_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <thread>

#include "programs/varnamp/tests/test_skin.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_vm_player.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"
#include "toolkit/ui/error_dialog.h"

namespace {
using namespace varnamp;
namespace fs = std::filesystem;

DialogTemplate MainTemplate() { return DialogTemplate{102, "VarnAmp", 200, 80, {}, DS_NOCAPTION, 0}; }

class SkinDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    // Returns nullptr when makeEngine_ is false, so Create meets an engine failure. Otherwise the
    // extra AddRef keeps engine_ alive for the test until the Release in TearDown.
    CPlayerBaseDialog::SetEngineFactory([this]() -> IVMPlayer* {
      if (!makeEngine_) return nullptr;
      engine_ = FakeVMPlayer::Create();
      engine_->AddRef();
      return engine_;
    });
    // Records the message, with the detail after " | " when there is one, and answers IDOK so
    // nothing waits for a user.
    toolkit::SetErrorDialogRunner([this](const toolkit::ErrorDialogRequest& request) {
      errors_.push_back(request.message + (request.hasDetail ? " | " + request.detail : ""));
      return IDOK;
    });
  }
  void TearDown() override {
    // Both hooks capture this, so they are cleared before the fixture goes away.
    CPlayerBaseDialog::SetEngineFactory(nullptr);
    toolkit::SetErrorDialogRunner(nullptr);
    if (engine_ != nullptr) engine_->Release();
  }
  std::unique_ptr<CSkinDialog> Open(const std::string& iniText = "") {
    std::ofstream(folder_ / "audio.ini") << iniText;
    // The dialog is returned even when Create fails, so tests can still check errors_ and the
    // window afterwards.
    auto dialog = std::make_unique<CSkinDialog>(MainTemplate(), nullptr, CAudioSettings(folder_ / "audio.ini", folder_.Path()));
    created_ = dialog->Create(nullptr);
    return dialog;
  }
  fs::path SkinFolder(const std::string& name) { return folder_ / "skins" / "audio" / name; }
  // Reads the pixel from a grab of the rendered widget.
  static QColor PixelOf(CWnd& window, int x, int y) { return window.Widget()->grab().toImage().pixelColor(x, y); }
  static void Activate(CWnd& window, bool on) {
    // Sends the activation event straight to the widget, with no real focus change.
    QEvent event(on ? QEvent::WindowActivate : QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(window.Widget(), &event);
  }

  test_support::TempFolder folder_;
  // Declared after folder_, so the temp folder already exists when XDG_CONFIG_HOME is pointed into
  // it for the fixture's lifetime.
  test_support::ScopedEnv autostart_{"XDG_CONFIG_HOME", (folder_ / "xdg").string()};
  FakeVMPlayer* engine_ = nullptr;
  bool makeEngine_ = true;
  bool created_ = false;
  std::vector<std::string> errors_;
};

TEST_F(SkinDialogTest, SkinGivesTheWindowItsMaskSizeOutlineAndElements) {
  varnamp_test::WriteTestSkin(SkinFolder("default"));
  auto dialog = Open();
  ASSERT_TRUE(created_);
  EXPECT_TRUE(errors_.empty());
  RECT rect;
  dialog->GetWindowRect(&rect);
  EXPECT_EQ(rect.right - rect.left, 320);
  EXPECT_EQ(rect.bottom - rect.top, 128);
  CRgn region;
  ASSERT_NE(dialog->GetWindowRgn(&region), RGN_ERROR);
  EXPECT_FALSE(region.PtInRegion(1, 1)) << "white mask pixels are holes";
  EXPECT_TRUE(region.PtInRegion(5, 1));
  EXPECT_TRUE(region.PtInRegion(319, 127));

  ASSERT_EQ(dialog->Package().Buttons().size(), 2u);
  EXPECT_EQ(dialog->Package().Buttons()[1]->Index(), 1);
  EXPECT_EQ(dialog->GetButtonState("PLAY_FUNCTION", -1), 0);
  // A name the skin lacks returns the default passed in, so STOP_FUNCTION gives -1.
  EXPECT_EQ(dialog->GetButtonState("STOP_FUNCTION", -1), -1);
  RECT buttonRect;
  ASSERT_TRUE(dialog->GetButtonRect("PLAY_FUNCTION", &buttonRect));
  EXPECT_EQ(buttonRect.left - rect.left, 50) << "the last button of a name gives the rectangle";
  ASSERT_EQ(dialog->Package().ProgressBars().size(), 1u);
  EXPECT_TRUE(dialog->SetProgressPos("BALANCE_POS", -50));
  EXPECT_EQ(dialog->GetProgressPos("BALANCE_POS"), -50) << "ZEROMODE 1 runs from -50 to 50";
  // The skin has no VOLUME_POS bar, so setting it fails.
  EXPECT_FALSE(dialog->SetProgressPos("VOLUME_POS", 10));
  EXPECT_EQ(dialog->GetScrollText("TITLE_INFO", "?"), "VarnAmp");
  EXPECT_EQ(dialog->GetScrollText("NONE_INFO", "?"), "?");
  ASSERT_EQ(dialog->Package().Timers().size(), 1u);
  ASSERT_EQ(dialog->Package().Indicators().size(), 1u);
  ASSERT_EQ(dialog->Frequencies().size(), 1u);
  EXPECT_EQ(dialog->Frequencies()[0]->Name(), CSkinDialog::kSpectrumElement);
  dialog->DestroyWindow();
}

TEST_F(SkinDialogTest, ActiveAndInactivePictures) {
  varnamp_test::WriteTestSkin(SkinFolder("default"));
  varnamp_test::WriteTestSkin(SkinFolder("plain"), false);
  auto dialog = Open();
  ASSERT_TRUE(created_);
  Activate(*dialog, true);
  EXPECT_TRUE(dialog->IsActiveLook());
  // While active, the point shows the active picture's colour; when inactive, it shows the main
  // picture.
  EXPECT_EQ(PixelOf(*dialog, 160, 70), varnamp_test::kActiveColour);
  Activate(*dialog, false);
  EXPECT_EQ(PixelOf(*dialog, 160, 70), varnamp_test::kMainColour);

  ASSERT_TRUE(dialog->LoadSkin((SkinFolder("plain") / "skin.ini").string()));
  Activate(*dialog, true);
  EXPECT_EQ(PixelOf(*dialog, 160, 70), varnamp_test::kMainColour) << "no ActiveBMP: the same look";
  dialog->DestroyWindow();
}

TEST_F(SkinDialogTest, BrokenSecondSkinKeepsTheFirst) {
  const fs::path first = varnamp_test::WriteTestSkin(SkinFolder("default"));
  fs::create_directories(SkinFolder("broken"));
  std::ofstream(SkinFolder("broken") / "skin.ini") << "[MAINSKIN_SETUP]\nMaskBMP=mask.bmp\n";
  auto dialog = Open();
  ASSERT_TRUE(created_);
  // LoadSkin still returns true here. The failure shows only as one recorded error whose detail
  // names the skin folder, and the first skin stays in force.
  EXPECT_TRUE(dialog->LoadSkin((SkinFolder("broken") / "skin.ini").string()));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].rfind("该界面方案的配置文件损坏！ | ", 0), 0u);
  EXPECT_NE(errors_[0].find("界面方案名称：broken"), std::string::npos);
  EXPECT_EQ(dialog->SkinFile(), first.string());
  EXPECT_EQ(dialog->Package().Buttons().size(), 2u);
  dialog->DestroyWindow();
}

TEST_F(SkinDialogTest, NoSkinAtStartEndsTheProgram) {
  auto dialog = Open();
  // With no skin folder at all, the broken-skin error comes first and the general failure second;
  // after events are pumped, the window is not shown.
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0].rfind("该界面方案的配置文件损坏！", 0), 0u);
  EXPECT_EQ(errors_[1], "程序出现异常失败，建议重新安装MorvaneLumora III！");
  test_support::PumpEvents();
  EXPECT_FALSE(dialog->Widget() != nullptr && dialog->IsWindowVisible());
}

TEST_F(SkinDialogTest, NoEngineRefusesToStart) {
  varnamp_test::WriteTestSkin(SkinFolder("default"));
  makeEngine_ = false;
  auto dialog = Open();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "程序出现异常失败，建议重新安装MorvaneLumora III！");
  // Engine() stays null when the factory gives none.
  EXPECT_EQ(dialog->Engine(), nullptr);
}

TEST_F(SkinDialogTest, SpectrumFromTheEngineThreadSurvivesSkinLoads) {
  varnamp_test::WriteTestSkin(SkinFolder("default"));
  auto dialog = Open();
  ASSERT_TRUE(created_);
  // The dialog itself is the callback's context. The thread below delivers blocks while the main
  // thread reloads the skin five times and pumps events.
  engine_->SetSpectrumCallback(0, 20, 50, 1, 19, 18, &CSkinDialog::SpectrumCallback, dialog.get());
  std::thread spectrum([this] {
    std::vector<std::uint8_t> bars(19, 0);
    for (int i = 0; i < 200; ++i) {
      bars[0] = static_cast<std::uint8_t>(i % 19);
      engine_->FeedSpectrum(1, bars, 18);
    }
  });
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(dialog->LoadSkin((SkinFolder("default") / "skin.ini").string()));
    test_support::PumpEvents();
  }
  spectrum.join();
  std::vector<std::uint8_t> bars(19, 0);
  bars[3] = 12;
  engine_->FeedSpectrum(1, bars, 18);
  // After the thread ends, one more block with bar 3 at 12 must still reach the spectrum element
  // of the last loaded skin.
  ASSERT_TRUE(test_support::WaitUntilPumped([&] { return dialog->Frequencies()[0]->State().Levels()[3] == 12; }));
  dialog->DestroyWindow();
}

TEST_F(SkinDialogTest, PanelsOnAGoneMonitorAreBroughtBackAndPositionsSaved) {
  varnamp_test::WriteTestSkin(SkinFolder("default"));
  auto dialog = Open("[MAIN_SETUP]\nWndPosXY=40,30\n[ASSISTANT_SETUP]\nEqualizerWndXY=-9000,-9000\n");
  ASSERT_TRUE(created_);
  const RECT desktop = CSettingsDialog::WholeDesktop();
  // EqualizerWndXY -9000,-9000 is off every screen and is moved to the top-left corner of the
  // whole desktop.
  EXPECT_EQ(dialog->Settings().equalizerPosition, (WindowPoint{desktop.left, desktop.top}));
  // Destroying the window writes the settings back to audio.ini, including the corrected position
  // and the skin name.
  dialog->DestroyWindow();
  std::ifstream saved(folder_ / "audio.ini");
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("EqualizerWndXY=" + std::to_string(desktop.left) + "," + std::to_string(desktop.top)),
            std::string::npos);
  EXPECT_NE(text.find("DefaultSkin=default"), std::string::npos);
}

}  // namespace
