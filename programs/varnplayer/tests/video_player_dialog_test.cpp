#include "programs/varnplayer/ui/video_player_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "platform/ui/instance_registry.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "programs/varnplayer/core/command_line.h"
#include "programs/varnplayer/core/main_commands.h"
#include "programs/varnplayer/core/video_geometry.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "skin_test_support.h"
#include "temp_folder.h"
#include "tests/support/fake_vm_player.h"
#include "tests/support/file_dialog_probe.h"
#include "toolkit/core/ini_file.h"
#include "toolkit/ui/about_dialog.h"
#include "ui_test_support.h"

namespace {
using Log = std::vector<std::string>;

class VideoPlayerDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    clip = folder.Write("media/clip one.mpg", "x").string();
    varnplayer_test::InstallSkin(folder.path(), "default", "default");
    CPlayerBaseDialog::SetEngineFactory([this]() -> IVMPlayer* {
      engine = FakeVMPlayer::Create();
      engine->AddRef();  // ours: the fake outlives the dialog's Release
      return engine;
    });
  }
  void TearDown() override {
    CPlayerBaseDialog::SetEngineFactory(nullptr);
    if (engine != nullptr) engine->Release();
  }
  std::unique_ptr<CVideoPlayerDialog> Make() {
    return std::make_unique<CVideoPlayerDialog>(nullptr,
                                                varnplayer::CVideoSettings(folder / "video.ini", folder.path()));
  }
  Log OpenCalls() const {
    Log opens;
    for (const FakeVMPlayer::Call& call : engine->CallsOf("Open")) opens.push_back("Open " + call.text);
    return opens;
  }
  void HandOver(CVideoPlayerDialog& dialog, const std::string& text) {
    const std::string block = text + '\0';
    COPYDATASTRUCT data{0, static_cast<DWORD>(block.size()), block.data()};
    EXPECT_EQ(dialog.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
  }

  varnplayer_test::TempFolder folder;
  FakeVMPlayer* engine = nullptr;
  std::string clip;
};

TEST_F(VideoPlayerDialog, OwnCommandLineOpensItsFileAfterStart) {
  auto dialog = Make();
  dialog->SetProcessCommandLine(QuoteWords({"/opt/varnplayer", "missing.mpg", clip}));
  dialog->ParseCommandLine(nullptr);
  EXPECT_EQ(dialog->StartupFlag(), 0);
  ASSERT_TRUE(dialog->Create(nullptr));
  EXPECT_TRUE(OpenCalls().empty());  // posted, opened from the message loop
  varnplayer_test::PumpUntil([&] { return !OpenCalls().empty(); });
  EXPECT_EQ(OpenCalls(), Log{"Open file:" + clip});
  dialog->DestroyWindow();
}

// "打开文件" opens the desktop's file dialog in the last folder used, wide enough for every
// column of its detail view.
TEST_F(VideoPlayerDialog, OpenFilesDialogShowsAllItsColumns) {
  auto dialog = Make();
  ASSERT_TRUE(dialog->Create(nullptr));
  test_support::FileDialogProbe probe;
  dialog->SendMessage(WM_COMMAND, varnplayer::kCmdOpenFilesMenu, 0);
  test_support::ExpectEveryColumnShown(probe.Look());
  EXPECT_TRUE(OpenCalls().empty());  // cancelled
  dialog->DestroyWindow();
}

TEST_F(VideoPlayerDialog, HandOverOpensOnlyAUsableWord) {
  auto dialog = Make();
  ASSERT_TRUE(dialog->Create(nullptr));
  HandOver(*dialog, "\"" + (folder / "media").string() + "\"");  // a folder: nothing changes
  HandOver(*dialog, "\"missing.mpg\"");
  varnplayer_test::Pump(100);
  EXPECT_TRUE(OpenCalls().empty());

  HandOver(*dialog, "\"" + clip + "\"");
  EXPECT_TRUE(OpenCalls().empty());  // the sender is not kept waiting for the open
  varnplayer_test::PumpUntil([&] { return !OpenCalls().empty(); });
  std::vector<std::string> asked;
  platform::ui::Services().messageBox = [&](HWND, const std::string& text, const std::string&, UINT) {
    asked.push_back(text);
    return IDYES;
  };
  HandOver(*dialog, "\"disk:X:\\\\\"");  // as a second start writes it; something plays: asked first
  varnplayer_test::PumpUntil([&] { return OpenCalls().size() == 2; });
  EXPECT_EQ(OpenCalls(), (Log{"Open file:" + clip, "Open disk:X:\\"}));
  EXPECT_EQ(asked.size(), 1u);
  platform::ui::ResetServices();
  dialog->DestroyWindow();
}

// With "播放视频文件时自动全屏显示" every new video goes full screen; one that comes while the
// window is full screen (a list's next item, a hand-over) keeps it so, without its menu bar,
// the new picture fitted to the screen; leaving, the window takes the new video's size.
TEST_F(VideoPlayerDialog, EveryVideoGoesFullScreenAndANewOneKeepsIt) {
  CIniFile((folder / "video.ini").string()).WriteString("MAIN_SETUP", "PlayAutoFullScr", "TRUE");
  auto dialog = Make();
  ASSERT_TRUE(dialog->Create(nullptr));
  CVideoWindow& video = dialog->VideoWindow();
  auto newVideo = [&](int width, int height) {
    const int asked = engine->CountOf("GrabFrame");  // asked once per media change
    {
      auto lock = engine->Lock();
      engine->values().state = kStatePlaying;
      engine->values().hasVideo = 1;
      engine->values().videoWidth = width;
      engine->values().videoHeight = height;
    }
    engine->RaiseEvent(kEventCategoryNotify, kEventMediaChanged);
    varnplayer_test::PumpUntil([&] { return engine->CountOf("GrabFrame") > asked; });
  };
  newVideo(352, 288);
  EXPECT_TRUE(video.IsFullScreen());
  newVideo(640, 360);
  EXPECT_TRUE(video.IsFullScreen());
  EXPECT_TRUE(video.Widget()->isFullScreen());
  EXPECT_FALSE(video.HasMenuBar());
  const SIZE screen = video.PictureSize();
  const std::vector<FakeVMPlayer::Call> rects = engine->CallsOf("SetVideoRect");
  ASSERT_FALSE(rects.empty());
  const varnplayer::VideoRect fitted = varnplayer::FitVideoRect(640, 360, screen.cx, screen.cy);
  EXPECT_EQ(rects.back().args, (std::vector<std::intptr_t>{fitted.x, fitted.y, fitted.width, fitted.height}));

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(video.Widget(), &escape);
  ASSERT_FALSE(video.IsFullScreen());
  EXPECT_EQ(video.PictureSize().cx, 640);  // the window leaves at the new video's size
  EXPECT_EQ(video.PictureSize().cy, 360);
  newVideo(352, 288);  // the next file goes full screen again
  EXPECT_TRUE(video.IsFullScreen());
  EXPECT_TRUE(video.Widget()->isFullScreen());
  dialog->DestroyWindow();
}

// A second start's raise brings the full-screen video forward, with the focus; the main
// window over it hid the picture. Outside full screen the main window comes forward.
TEST_F(VideoPlayerDialog, ASecondStartsRaiseKeepsTheFullScreenVideoInFront) {
  test_support::XdgSandbox sandbox;  // an instance registry of its own
  auto dialog = Make();
  ASSERT_TRUE(dialog->Create(nullptr));
  dialog->ShowWindow(SW_SHOWNORMAL);
  CVideoWindow& video = dialog->VideoWindow();
  {
    auto lock = engine->Lock();
    engine->values().state = kStatePlaying;
    engine->values().hasVideo = 1;
    engine->values().videoWidth = 352;
    engine->values().videoHeight = 288;
  }
  engine->RaiseEvent(kEventCategoryNotify, kEventMediaChanged);
  varnplayer_test::PumpUntil([&] { return video.IsWindowVisible(); });
  const auto peer = platform::ui::FindInstanceWindow(dialog->GetWindowText());
  ASSERT_TRUE(peer.has_value());
  auto raiseFrom = [&](CWnd& active, CWnd& expected) {
    active.SetForegroundWindow();
    varnplayer_test::PumpUntil([&] { return QApplication::activeWindow() == active.Widget(); });
    // The second start waits for the answer; this process answers from its event loop.
    std::future<bool> raised = std::async(std::launch::async, [&] { return platform::ui::RaiseInstance(*peer, 5000); });
    varnplayer_test::PumpUntil([&] { return raised.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 6000);
    EXPECT_TRUE(raised.get());
    varnplayer_test::PumpUntil([&] { return QApplication::activeWindow() == expected.Widget(); });
    EXPECT_EQ(QApplication::activeWindow(), expected.Widget());
  };
  video.SetFullScreen(1);
  ASSERT_TRUE(video.IsFullScreen());
  varnplayer_test::PumpUntil([&] { return QApplication::activeWindow() == video.Widget(); });
  raiseFrom(*dialog, video);
  EXPECT_TRUE(video.IsFullScreen());
  video.SetFullScreen(0);
  ASSERT_FALSE(video.IsFullScreen());
  raiseFrom(video, *dialog);
  dialog->DestroyWindow();
}

// The about box carries the menu item's caption and a picture drawn for its frame, shown as
// drawn (a picture of other proportions was stretched into it).
TEST_F(VideoPlayerDialog, AboutBoxShowsItsPictureUnstretched) {
  auto dialog = Make();
  ASSERT_TRUE(dialog->Create(nullptr));
  std::string caption;
  QSize frame;
  QImage shown;
  CDialog::SetModalHook([&](CDialog& about) {
    caption = about.GetWindowText();
    auto* picture = qobject_cast<QLabel*>(about.GetDlgItem(CAboutDialog::kPicture)->Widget());
    ASSERT_NE(picture, nullptr);
    frame = picture->size();
    shown = picture->pixmap().toImage();
    about.EndDialog(IDOK);
  });
  dialog->SendMessage(WM_COMMAND, varnplayer::kCmdAbout, 0);
  CDialog::SetModalHook(nullptr);
  EXPECT_EQ(caption, "关于MorvaneLumora III");
  const QImage drawn = platform::ui::LoadBitmapResource(varnplayer::kBitmapAbout);
  EXPECT_EQ(drawn.size(), frame);
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32));
  dialog->DestroyWindow();
}

}  // namespace
