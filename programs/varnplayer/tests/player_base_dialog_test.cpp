/*
 * Tests CPlayerBaseDialog against a fake engine handed in through the dialog's engine factory.
 * Creating the dialog starts the engine and gives it the video window and a notification message.
 * Disc-inserted events from the engine go through the message-box service, and destroying the
 * dialog saves the settings before the engine is closed. Each test writes its own video.ini in a
 * temporary folder. TearDown resets the factory, the UI services and the error-dialog runner so
 * that hooks from one test do not reach the next.
 */
#include "programs/varnplayer/ui/player_base_dialog.h"

#include <gtest/gtest.h>

#include "platform/ui/services.h"
#include "temp_folder.h"
#include "tests/support/fake_vm_player.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/ui/error_dialog.h"
#include "ui_test_support.h"

namespace {
using varnplayer_test::PumpUntil;

DialogTemplate MainTemplate() { return DialogTemplate{102, "MorvaneLumora III", 200, 120, {}, DS_NOCAPTION, 0}; }

// Flattens recorded calls into "name text arg0" strings, leaving out the text or the first
// argument when empty, so a whole call sequence can be compared at once.
std::vector<std::string> Names(const std::vector<FakeVMPlayer::Call>& calls) {
  std::vector<std::string> names;
  for (const FakeVMPlayer::Call& call : calls)
    names.push_back(call.name + (call.text.empty() ? "" : " " + call.text) +
                    (call.args.empty() ? "" : " " + std::to_string(call.args[0])));
  return names;
}

class PlayerBaseDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    folder.Write("drives.ini", "[Drives]\nE=\nF=\n");
    // With makeEngine false the factory returns null, which the last test uses to run the dialog
    // without a factory engine.
    CPlayerBaseDialog::SetEngineFactory([this]() -> IVMPlayer* {
      if (!makeEngine) return nullptr;
      engine = FakeVMPlayer::Create();
      engine->AddRef();  // the test's own reference: the fake outlives the dialog's Release
      return engine;
    });
  }
  void TearDown() override {
    CPlayerBaseDialog::SetEngineFactory(nullptr);
    platform::ui::ResetServices();
    toolkit::SetErrorDialogRunner(nullptr);
    // Drops the test's extra reference; a test that has already released it sets engine to null
    // first.
    if (engine != nullptr) engine->Release();
  }
  std::unique_ptr<CPlayerBaseDialog> Open(const std::string& ini = "") {
    // Without ini text the dialog reads whatever video.ini already holds, and a fresh fixture has
    // written none.
    if (!ini.empty()) folder.Write("video.ini", ini);
    auto dialog = std::make_unique<CPlayerBaseDialog>(
        MainTemplate(), nullptr, varnplayer::CVideoSettings(folder / "video.ini", folder.path()));
    EXPECT_TRUE(dialog->Create(nullptr));
    return dialog;
  }

  varnplayer_test::TempFolder folder;
  FakeVMPlayer* engine = nullptr;
  bool makeEngine = true;
};

TEST_F(PlayerBaseDialog, StartHandsTheVideoWindowAndNotificationsToTheEngine) {
  // OSDShowPos=0 selects the top-left corner, EnableOSD=FALSE disables the text and OSDDelay=7
  // becomes the delay, as the last three checks expect.
  auto dialog = Open("[MAIN_SETUP]\nOSDShowPos=0\nEnableOSD=FALSE\nOSDDelay=7\n");
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->CountOf("SetVideoOwner"), 1);
  // The video owner is the picture widget's native handle, passed as an integer argument.
  EXPECT_EQ(engine->CallsOf("SetVideoOwner")[0].args[0],
            reinterpret_cast<std::intptr_t>(dialog->VideoWindow().PictureHandle()));
  EXPECT_EQ(engine->NotifyWindow(), dialog->GetSafeHwnd());
  EXPECT_EQ(engine->NotifyMessage(), CPlayerBaseDialog::kEngineMessage);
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
  {
    // The state and the disc table are set together under the fake's lock before the event is
    // raised, so the dialog sees a playing engine and a video CD in F:.
    auto lock = engine->Lock();
    engine->values().state = kStatePlaying;
    engine->values().discTypes["F:\\"] = kDiscVideoCd;
  }
  engine->ClearCalls();
  ASSERT_TRUE(engine->RaiseTextEvent(kEventCategoryNotify, kEventDiscInserted, "F:\\"));
  // The event reaches the dialog through its message loop, so the test pumps until the box has
  // been asked for.
  PumpUntil([&] { return !asked.empty(); });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "MorvaneLumora III: MorvaneLumora侦测到有媒体光盘插入，是否播放该媒体光盘？ " +
                          std::to_string(MB_ICONQUESTION | MB_YESNO));
  EXPECT_EQ(engine->CountOf("Open"), 0);  // No: what plays goes on

  answer = IDYES;
  ASSERT_TRUE(engine->RaiseTextEvent(kEventCategoryNotify, kEventDiscInserted, "F:\\"));
  // Yes opens the disc by its "disk:" source and plays it, and the drive becomes the default CD in
  // the settings.
  PumpUntil([&] { return engine->CountOf("Play") == 1; });
  ASSERT_EQ(engine->CountOf("Open"), 1);
  EXPECT_EQ(engine->CallsOf("Open")[0].text, "disk:F:\\");
  EXPECT_EQ(dialog->Settings().defaultCd, "F:\\");

  // An audio CD is none of the host's business.
  engine->ClearCalls();
  {
    auto lock = engine->Lock();
    engine->values().discTypes["E:\\"] = kDiscAudioCd;
  }
  ASSERT_TRUE(engine->RaiseTextEvent(kEventCategoryNotify, kEventDiscInserted, "E:\\"));
  // The GetDiscType call shows the event was handled. The extra 50 ms pump gives a box that would
  // still come time to appear, and the count must stay at the two earlier asks.
  PumpUntil([&] { return engine->CountOf("GetDiscType") == 1; });
  varnplayer_test::Pump(50);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(engine->CountOf("Open"), 0);
}

TEST_F(PlayerBaseDialog, EndSavesSettingsThenDropsTheVideoWindowBeforeClosingTheEngine) {
  auto dialog = Open();
  engine->ClearCalls();
  // Destroying the window is what ends the dialog; the object itself stays alive for the checks
  // that follow.
  dialog->DestroyWindow();
  std::vector<std::string> calls = Names(engine->Calls());
  // Queries made on the way out are dropped so that only the actions and their order are compared:
  // the video owner is cleared before the engine closes.
  std::erase_if(calls, [](const std::string& call) { return call.starts_with("Get") || call.starts_with("Has"); });
  EXPECT_EQ(calls, (std::vector<std::string>{"SetVideoOwner 0", "Close 0"}));
  EXPECT_EQ(dialog->Engine(), nullptr);
  // The fake now holds only the test's reference, so Release returning 0 shows the dialog had
  // already released its own.
  EXPECT_EQ(engine->Release(), 0u);  // the dialog's reference is gone: ours was the last
  engine = nullptr;
  const CIniFile ini((folder / "video.ini").string());
  // SafeEndApp is TRUE after a normal end, and a window position has been stored.
  EXPECT_EQ(ini.GetString("ASSISTANT_SETUP", "SafeEndApp"), "TRUE");
  EXPECT_NE(ini.GetString("MAIN_SETUP", "WndPosXY"), "");
}

TEST_F(PlayerBaseDialog, WithoutAnEngineAFileGivesTheErrorDialog) {
  makeEngine = false;
  auto dialog = Open();
  // Even without a factory engine the dialog has an engine of its own, so Engine is not null.
  ASSERT_NE(dialog->Engine(), nullptr);
  std::vector<std::string> errors;
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest& request) {
    errors.push_back(request.message);
    return IDOK;
  });
  dialog->OpenSource("/nowhere/clip.mpg");
  // Opening a file the engine cannot play goes to the error dialog with this message.
  EXPECT_EQ(errors, (std::vector<std::string>{"请选择要播放的媒体文件！"}));
  // An engine message with no payload is posted and pumped through; the test passes as long as
  // handling it does not fail.
  dialog->PostMessage(CPlayerBaseDialog::kEngineMessage);
  varnplayer_test::Pump();
}

}  // namespace
