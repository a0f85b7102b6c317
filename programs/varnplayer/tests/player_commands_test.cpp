/*
 * Exercises CVideoPlayerDialog's command handling over an installed default skin and a fake
 * engine. WM_COMMAND ids sent to the dialog or its video window reach the engine. Popup menus are
 * built and their choice acted on through a track hook that returns the chosen command id, or 0
 * for none. Captures and the external converter touch real files in the temporary folder. TearDown
 * destroys the dialog before removing the engine factory and then drops the test's extra engine
 * reference.
 */
#include "programs/varnplayer/ui/player_commands.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <fstream>
#include <sys/stat.h>

#include "platform/ui/menu.h"
#include "platform/ui/services.h"
#include "programs/varnplayer/ui/video_player_dialog.h"
#include "temp_folder.h"
#include "tests/support/fake_vm_frame.h"
#include "tests/support/fake_vm_player.h"
#include "skin_test_support.h"
#include "ui_test_support.h"

namespace {
using varnplayer_test::PumpUntil;

class PlayerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    varnplayer_test::InstallSkin(folder.path(), "default", "default");
    CPlayerBaseDialog::SetEngineFactory([this]() -> IVMPlayer* {
      engine = FakeVMPlayer::Create();
      engine->AddRef();
      return engine;
    });
    dialog = std::make_unique<CVideoPlayerDialog>(nullptr, varnplayer::CVideoSettings(folder / "video.ini", folder.path()));
    ASSERT_TRUE(dialog->Create(nullptr));
    ASSERT_NE(dialog->Commands(), nullptr);
  }
  void TearDown() override {
    CMenu::SetTrackHook(nullptr);
    dialog->DestroyWindow();
    dialog.reset();
    CPlayerBaseDialog::SetEngineFactory(nullptr);
    platform::ui::ResetServices();
    if (engine != nullptr) engine->Release();
  }
  // Calls that acted (first argument 0), not the skin's queries whether they could.
  int Done(const std::string& name) {
    int count = 0;
    // A call counts only when its first argument is 0; calls without arguments never count.
    for (const FakeVMPlayer::Call& call : engine->CallsOf(name)) count += !call.args.empty() && call.args[0] == 0;
    return count;
  }
  std::vector<std::string> MenuTexts(QMenu& menu) {
    std::vector<std::string> texts;
    for (QAction* action : menu.actions()) texts.push_back(action->text().toStdString());
    return texts;
  }

  varnplayer_test::TempFolder folder;
  FakeVMPlayer* engine = nullptr;
  std::unique_ptr<CVideoPlayerDialog> dialog;
};

TEST_F(PlayerCommands, ChannelCommandsReachTheEngineThroughTheDialog) {
  // Sent straight to the dialog, the channel command is handled synchronously, so the engine sees
  // it without any pumping.
  dialog->SendMessage(WM_COMMAND, 1533, 0);
  ASSERT_EQ(engine->CountOf("SetChannelMode"), 1);
  EXPECT_EQ(engine->CallsOf("SetChannelMode")[0].args, (std::vector<std::intptr_t>{0, 3}));
}

TEST_F(PlayerCommands, ItemMenuShowsFiftyFilesAroundTheCurrentAndPlaysTheChosenOne) {
  auto& host = dialog->Host();
  // The list holds 51 files, f0 to f50, and the current one is the last, index 50.
  for (int i = 0; i < 51; ++i) host.fileList.Add(folder.Write("m/f" + std::to_string(i) + ".mpg", "x").string());
  host.playMode = varnplayer::kPlayModeFileList;
  host.fileListIndex = 50;
  std::vector<std::string> texts;
  std::vector<bool> checked;
  CMenu::SetTrackHook([&](QMenu& menu) -> UINT {
    texts = MenuTexts(menu);
    for (QAction* action : menu.actions()) checked.push_back(action->isChecked());
    return 2000;  // the first entry: file 1
  });
  dialog->Commands()->ShowItemMenu(10, 10);
  // Only 50 entries are shown, so the window ends at the current file: f1 to f50 appear, f0 is
  // left out, and the last entry, the current file, is checked.
  ASSERT_EQ(texts.size(), 50u);
  EXPECT_EQ(texts.front(), "f1.mpg");
  EXPECT_TRUE(checked.back());
  // Choosing id 2000 maps to the first shown file, index 1. The open happens later through the
  // message loop, hence the pump.
  PumpUntil([&] { return engine->CountOf("Open") > 0; });
  EXPECT_EQ(host.fileListIndex, 1);
  ASSERT_EQ(engine->CountOf("Open"), 1);
  EXPECT_EQ(engine->CallsOf("Open")[0].text, "file:" + (folder / "m/f1.mpg").string());
}

TEST_F(PlayerCommands, BookmarkMenuIsGreyWithoutBookmarks) {
  std::vector<bool> enabled;
  std::vector<std::string> texts;
  CMenu::SetTrackHook([&](QMenu& menu) -> UINT {
    texts = MenuTexts(menu);
    for (QAction* action : menu.actions()) enabled.push_back(action->isEnabled());
    return 0;
  });
  dialog->Commands()->ShowBookmarkMenu(0, 0);
  // Without bookmarks only the first entry is enabled, and entries 1 and 3 are greyed.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "添加书签");
  EXPECT_TRUE(enabled[0]);
  EXPECT_FALSE(enabled[1]);
  EXPECT_FALSE(enabled[3]);
}

TEST_F(PlayerCommands, PreviewFromTheVideoWindowDisablesTheMainDialogUntilItEnds) {
  {
    auto lock = engine->Lock();
    engine->values().state = kStatePlaying;
    engine->values().durationMs = 8000;
  }
  // Command 3076 sent to the video window opens the multi-picture preview of the playing 8-second
  // clip, pauses the engine once and disables the main dialog.
  dialog->VideoWindow().SendMessage(WM_COMMAND, 3076, 0);
  EXPECT_FALSE(dialog->IsWindowEnabled());
  EXPECT_TRUE(dialog->VideoWindow().IsMultiPictureVisible());
  EXPECT_EQ(Done("Pause"), 1);
  // While it is open the options, help and about commands do nothing.
  dialog->SendMessage(WM_COMMAND, 1536, 0);
  // The short pump lets anything that command 1536 posted run before the preview is closed.
  varnplayer_test::Pump(50);
  // Command 1554 closes the preview: the main dialog is enabled again and playback resumes with
  // one Play.
  dialog->VideoWindow().SendMessage(WM_COMMAND, 1554, 0);
  EXPECT_TRUE(dialog->IsWindowEnabled());
  EXPECT_FALSE(dialog->VideoWindow().IsMultiPictureVisible());
  EXPECT_EQ(Done("Play"), 1);
}

TEST_F(PlayerCommands, CaptureWritesNumberedFilesInThePicturesFolder) {
  {
    auto lock = engine->Lock();
    // Each frame request returns a fresh fake frame, so both captures have a picture to write.
    engine->values().frames = [](int) { return FakeVMFrame::Create(std::make_shared<FakeVMFrame::Log>()); };
  }
  dialog->Settings().captureModeIndex = 3;
  // With no capture path set, the capture goes to picturesFolder, which the test points into the
  // temporary folder.
  dialog->Settings().capturePath.clear();
  dialog->Commands()->picturesFolder = (folder / "Pictures").string();
  dialog->SendMessage(WM_COMMAND, 3030, 0);
  // The two capture commands write two files, numbered from 000 in order.
  dialog->SendMessage(WM_COMMAND, 1537, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "Pictures/VPV_000.bmp"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Pictures/VPV_001.bmp"));
}

TEST_F(PlayerCommands, ConverterStartsWithItsArgumentFromTheProgramFolder) {
  // A stub converter in a program folder of our own records its arguments.
  const auto programs = folder / "programs";
  // The stub writes each argument on its own line to argv.txt, so the first line is the whole
  // first argument even though the clip's name holds a space.
  const auto stub = folder.Write("programs/tools/vpsprite/vpsprite",
                                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (folder / "argv.txt").string() + "\"\n");
  ::chmod(stub.c_str(), 0755);
  // The converter is looked up as tools/vpsprite/vpsprite under the folder named by this variable.
  test_support::ScopedEnv programFolder("MORVANE_PROGRAM_DIR", programs.string());
  const std::string clip = folder.Write("m/a b.mpg", "x").string();
  dialog->Host().fileList.Add(clip);
  dialog->Host().playMode = varnplayer::kPlayModeFileList;
  dialog->Commands()->LaunchConverter();
  // The converter runs as a separate process, so the test waits up to 5 seconds for it to write
  // its arguments.
  PumpUntil([&] {
    std::error_code error;
    return std::filesystem::file_size(folder / "argv.txt", error) > 0 && !error;
  }, 5000);
  std::ifstream argv(folder / "argv.txt");
  std::string line;
  std::getline(argv, line);
  EXPECT_EQ(line, "file:" + clip);

  // With the stub gone the launch fails, and the user gets this single message instead.
  std::filesystem::remove(stub);
  std::vector<std::string> messages;
  platform::ui::Services().messageBox = [&](HWND, const std::string& text, const std::string&, UINT) {
    messages.push_back(text);
    return IDOK;
  };
  dialog->Commands()->LaunchConverter();
  EXPECT_EQ(messages, std::vector<std::string>{"视频转换器没有安装或已经损坏，请重新安装！"});
}

}  // namespace

namespace {

TEST_F(PlayerCommands, FilesDroppedOnTheVideoWindowPlayAsTheFileList) {
  const std::string clip = folder.Write("m/dropped.mpg", "x").string();
  // The dialog installs onDropFiles on its video window, and calling it directly stands for a
  // drop.
  ASSERT_TRUE(dialog->VideoWindow().onDropFiles);
  dialog->VideoWindow().onDropFiles({clip});
  // A drop makes the dropped files the list and opens the first at once, before any pumping.
  EXPECT_EQ(dialog->Host().playMode, varnplayer::kPlayModeFileList);
  ASSERT_EQ(engine->CountOf("Open"), 1);
  EXPECT_EQ(engine->CallsOf("Open")[0].text, "file:" + clip);
}

}  // namespace
