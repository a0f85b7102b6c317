// The skinned main window over the real engine (null sound output): a clip plays to its end,
// the time display advances and the seek bar seeks; a DVD without menus plays to its end.
#include <gtest/gtest.h>

#include <QWidget>

#include <stdlib.h>

#include <fstream>

#include "platform/disc/drive_table.h"
#include "programs/varnplayer/ui/video_player_dialog.h"
#include "toolkit/core/ini_file.h"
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

// The main window with the default skin, shown, its settings in `folder`.
std::unique_ptr<SeekingDialog> ShowMainWindow(const varnplayer_test::TempFolder& folder) {
  varnplayer_test::InstallSkin(folder.path(), "default", "default");
  auto dialog = std::make_unique<SeekingDialog>(nullptr, varnplayer::CVideoSettings(folder / "video.ini", folder.path()));
  if (!dialog->Create(nullptr)) return nullptr;
  dialog->ShowWindow(SW_SHOWNORMAL);
  return dialog;
}

int EngineState(IVMPlayer* engine) {
  int s = 0;
  engine->GetState(&s);
  return s;
}

TEST(SkinnedRealEngine, ClipPlaysToItsEndWithTheDisplaysFollowing) {
  platform::ui::EnsureApplication();
  std::vector<std::string> errors;
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest& r) {
    errors.push_back(r.message);
    return IDOK;
  });
  varnplayer_test::TempFolder folder;
  auto dialog = ShowMainWindow(folder);
  ASSERT_TRUE(dialog);
  IVMPlayer* engine = dialog->Engine();
  auto state = [&] { return EngineState(engine); };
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

// A DVD without menus in a virtual drive, opened as the command line does: the time display,
// the chapter, the seek bar and the resume position follow its titles, and its end closes it
// and opens the drive's door.
TEST(SkinnedRealEngine, DiscWithoutMenusPlaysToItsEndAndOpensTheDoor) {
  platform::ui::EnsureApplication();
  varnplayer_test::TempFolder folder;
  std::ofstream(folder / "drives.ini") << "[Drives]\nE=" << test_support::FixturePath("dvd/dvd-nomenu").string() << "\n";
  ::setenv("MORVANE_DRIVES", (folder / "drives.ini").c_str(), 1);
  auto dialog = ShowMainWindow(folder);
  ASSERT_TRUE(dialog);
  IVMPlayer* engine = dialog->Engine();
  auto state = [&] { return EngineState(engine); };
  auto text = [&](const char* timer) { return dialog->Skin().FindTimer(timer)->GetText(); };
  auto resumed = [&] {
    return CIniFile((folder / "video.ini").string()).GetHex("ASSISTANT_SETUP", "TraceToTxt", 0);
  };

  dialog->OpenSource("disk:E:\\");
  PumpUntil([&] { return text("TR_PLAYTIME") == "00:00:01"; }, 6000);
  ASSERT_EQ(text("TR_PLAYTIME"), "00:00:01");
  EXPECT_EQ(state(), kStatePlaying);
  EXPECT_EQ(dialog->GetIndicator("PLAYSTATUE_INFO", -1), 8);
  EXPECT_GT(dialog->GetProgressPos("PROGRESS_POS"), 0);
  EXPECT_GE(resumed(), 500u);
  PumpUntil([&] { return text("TR_CURCHAPTER") == "02"; }, 6000);
  EXPECT_EQ(text("TR_CURCHAPTER"), "02");
  // A bookmark holds the chapter and the position on show (on a loaded machine the picture
  // may still be chapter 1's last when its events say chapter 2).
  dialog->SendMessage(WM_COMMAND, 3031, 0);
  const std::string record = CIniFile((folder / "video.ini").string()).GetString("BOOKMARK#1", "recordpos1", "");
  ASSERT_EQ(record.substr(0, 2), "2,") << record;
  EXPECT_GE(std::stoul(record.substr(2)), 1000u) << record;

  // Title 2 is the last: the disc's end closes it and ejects.
  PumpUntil([&] { return state() == kStateNoMedia; }, 15000);
  ASSERT_EQ(state(), kStateNoMedia) << text("TR_PLAYTIME");
  const auto drive = platform::disc::FindDrive('E');
  ASSERT_TRUE(drive);
  EXPECT_TRUE(drive->doorOpen);
  EXPECT_EQ(resumed(), 0u);
  dialog->DestroyWindow();
  ::unsetenv("MORVANE_DRIVES");
}

}  // namespace
