#include "programs/varnplayer/ui/PlayerBaseDialog.h"

#include <gtest/gtest.h>

#include "platform/ui/services.h"
#include "recording_engine.h"
#include "temp_folder.h"
#include "toolkit/core/IniFile.h"
#include "toolkit/ui/error_dialog.h"
#include "ui_test_support.h"

namespace {
using varnplayer_test::Log;
using varnplayer_test::PumpUntil;
using varnplayer_test::RecordingEngine;

DialogTemplate MainTemplate() { return DialogTemplate{102, "MorvaneLumora III", 200, 120, {}, DS_NOCAPTION}; }

class PlayerBaseDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    folder.Write("drives.ini", "[Drives]\nE=\nF=\n");
    CPlayerBaseDialog::SetEngineFactory([this]() -> IVMPlayer* {
      if (!makeEngine) return nullptr;
      engine = new RecordingEngine(log);
      engine->AddRef();
      return engine;
    });
  }
  void TearDown() override {
    CPlayerBaseDialog::SetEngineFactory(nullptr);
    platform::ui::ResetServices();
    toolkit::SetErrorDialogRunner(nullptr);
  }
  std::unique_ptr<CPlayerBaseDialog> Open(const std::string& ini = "") {
    if (!ini.empty()) folder.Write("video.ini", ini);
    auto dialog = std::make_unique<CPlayerBaseDialog>(
        MainTemplate(), nullptr, varnplayer::CVideoSettings(folder / "video.ini", folder.path()));
    EXPECT_TRUE(dialog->Create(nullptr));
    return dialog;
  }

  varnplayer_test::TempFolder folder;
  std::shared_ptr<Log> log = std::make_shared<Log>();
  RecordingEngine* engine = nullptr;
  bool makeEngine = true;
};

TEST_F(PlayerBaseDialog, StartHandsTheVideoWindowAndNotificationsToTheEngine) {
  auto dialog = Open("[MAIN_SETUP]\nOSDShowPos=0\nEnableOSD=FALSE\nOSDDelay=7\n");
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(*log, (Log{"SetVideoOwner", "SetNotifyWindow 1125"}));
  EXPECT_TRUE(dialog->VideoWindow().IsWindowVisible());
  EXPECT_EQ(dialog->Host().playMode, varnplayer::kPlayModeDisc);
  const COsdWindow& osd = dialog->VideoWindow().Osd();
  EXPECT_EQ(osd.Corner(), varnplayer::kOsdTopLeft);
  EXPECT_FALSE(osd.State().IsEnabled());
  EXPECT_EQ(osd.State().Delay(), 7);
}

TEST_F(PlayerBaseDialog, InsertedDiscWhilePlayingAsksThroughTheMessageBox) {
  auto dialog = Open("[MAIN_SETUP]\nDefaultCD=E:\\\n");
  std::vector<std::string> asked;
  int answer = IDNO;
  platform::ui::Services().messageBox = [&](HWND, const std::string& text, const std::string& caption, UINT type) {
    asked.push_back(caption + ": " + text + " " + std::to_string(type));
    return answer;
  };
  engine->state = kStatePlaying;
  log->clear();
  engine->Post(kEventCategoryNotify, kEventDiscInserted, 0, "F:\\");
  dialog->PostMessage(CPlayerBaseDialog::kEngineMessage);
  PumpUntil([&] { return !asked.empty(); });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "MorvaneLumora III: MorvaneLumora侦测到有媒体光盘插入，是否播放该媒体光盘？ " +
                          std::to_string(MB_ICONQUESTION | MB_YESNO));
  EXPECT_EQ(*log, Log{"GetDiscType F:\\"});  // No: what plays goes on

  answer = IDYES;
  engine->Post(kEventCategoryNotify, kEventDiscInserted, 0, "F:\\");
  dialog->PostMessage(CPlayerBaseDialog::kEngineMessage);
  PumpUntil([&] { return asked.size() == 2; });
  EXPECT_EQ(*log, (Log{"GetDiscType F:\\", "GetDiscType F:\\", "Open disk:F:\\", "Play"}));
  EXPECT_EQ(dialog->Settings().defaultCd, "F:\\");
}

TEST_F(PlayerBaseDialog, EndSavesSettingsThenDropsTheVideoWindowBeforeClosingTheEngine) {
  auto dialog = Open();
  log->clear();
  dialog->DestroyWindow();
  EXPECT_EQ(*log, (Log{"SetVideoOwner 0", "Close", "released"}));
  const CIniFile ini((folder / "video.ini").string());
  EXPECT_EQ(ini.GetString("ASSISTANT_SETUP", "SafeEndApp"), "TRUE");
  EXPECT_NE(ini.GetString("MAIN_SETUP", "WndPosXY"), "");
  EXPECT_EQ(dialog->Engine(), nullptr);
}

TEST_F(PlayerBaseDialog, WithoutAnEngineAFileGivesTheErrorDialog) {
  makeEngine = false;
  auto dialog = Open();
  ASSERT_NE(dialog->Engine(), nullptr);
  std::vector<std::string> errors;
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest& request) {
    errors.push_back(request.message);
    return IDOK;
  });
  dialog->OpenSource("/nowhere/clip.mpg");
  EXPECT_EQ(errors, (std::vector<std::string>{"请选择要播放的媒体文件！"}));
  dialog->PostMessage(CPlayerBaseDialog::kEngineMessage);
  varnplayer_test::Pump();
}

}  // namespace
