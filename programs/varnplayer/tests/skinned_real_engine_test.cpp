// The skinned main window over the real engine (null sound output): a clip plays to its end,
// the time display advances and the seek bar seeks.
#include <gtest/gtest.h>

#include <QWidget>

#include "programs/varnplayer/ui/VideoPlayerDialog.h"
#include "skin_test_support.h"
#include "temp_folder.h"
#include "toolkit/ui/error_dialog.h"
#include "ui_test_support.h"

namespace {
using varnplayer_test::PumpUntil;

class SeekingDialog : public CVideoPlayerDialog {
 public:
  using CVideoPlayerDialog::CVideoPlayerDialog;
  using CVideoPlayerDialog::OnSkinProgress;
};

TEST(SkinnedRealEngine, ClipPlaysToItsEndWithTheDisplaysFollowing) {
  platform::ui::EnsureApplication();
  std::vector<std::string> errors;
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest& r) {
    errors.push_back(r.message);
    return IDOK;
  });
  varnplayer_test::TempFolder folder;
  varnplayer_test::InstallSkin(folder.path(), "default", "default");
  auto dialog = std::make_unique<SeekingDialog>(nullptr, varnplayer::CVideoSettings(folder / "video.ini", folder.path()));
  ASSERT_TRUE(dialog->Create(nullptr));
  dialog->ShowWindow(SW_SHOWNORMAL);
  IVMPlayer* engine = dialog->Engine();
  auto state = [&] {
    int s = 0;
    engine->GetState(&s);
    return s;
  };
  auto playTime = [&] { return dialog->Skin().FindTimer("TR_PLAYTIME")->GetText(); };

  varnplayer::CEngineHost& host = dialog->Host();
  host.openedFiles.Add(test_support::FixturePath("varnplayer/long.mpg").string());
  host.playMode = varnplayer::kPlayModeOpenedFiles;
  ASSERT_EQ(dialog->PlayCurrentItem(1, 0), 1);
  PumpUntil([&] { return state() == kStatePlaying; }, 5000);
  ASSERT_EQ(state(), kStatePlaying);
  // the engine's events reach the indicators through the message loop
  PumpUntil([&] { return dialog->GetIndicator("PLAYSTATUE_INFO", -1) == 8; }, 2000);
  EXPECT_EQ(dialog->GetIndicator("PLAYSTATUE_INFO", -1), 8);
  EXPECT_EQ(dialog->GetIndicator("RESSTATUE_INFO", -1), 2);

  // the time display and the seek bar follow the 500 ms timer
  PumpUntil([&] { return playTime() == "00:00:01"; }, 3000);
  EXPECT_EQ(playTime(), "00:00:01");
  EXPECT_GT(dialog->GetProgressPos("PROGRESS_POS"), 0);

  // releasing the bar at 75 % seeks to 3 s
  dialog->SetProgressPos("PROGRESS_POS", 75);
  dialog->OnSkinProgress("PROGRESS_POS");
  int position = 0;
  PumpUntil([&] { return engine->GetPosition(&position) == 0 && position >= 2900; }, 2000);
  EXPECT_GE(position, 2900);

  // to the end: stopped, nothing left in the list
  PumpUntil([&] { return state() != kStatePlaying; }, 5000);
  EXPECT_NE(state(), kStatePlaying);
  EXPECT_TRUE(errors.empty());
  dialog->DestroyWindow();
  toolkit::SetErrorDialogRunner(nullptr);
}

}  // namespace
