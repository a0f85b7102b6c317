#include "programs/varnplayer/ui/video_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/media/render/video_widget.h"
#include "programs/varnplayer/core/video_geometry.h"
#include "tests/support/fake_vm_player.h"
#include "temp_folder.h"
#include "toolkit/core/ini_file.h"
#include "ui_test_support.h"

namespace {
using varnplayer_test::OwnerWindow;
using varnplayer_test::Pump;
using Log = std::vector<std::string>;

varnplayer::VideoRect LastVideoRect(FakeVMPlayer& engine) {
  const std::vector<FakeVMPlayer::Call> calls = engine.CallsOf("SetVideoRect");
  if (calls.empty()) return {};
  const auto& a = calls.back().args;
  return varnplayer::VideoRect{static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                               static_cast<int>(a[3])};
}

class VideoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    ASSERT_TRUE(owner.CreateWnd(nullptr, RECT{0, 0, 200, 100}, 0, true));
    engine = FakeVMPlayer::Create();
    engine->values().cdDrives = {"D:\\", "E:\\"};
    window.SetSettingsPath((folder / "video.ini").string());
  }
  void TearDown() override {
    window.DestroyWindow();
    engine->Release();
  }
  void Create() {
    ASSERT_TRUE(window.CreateVideoWindow(&owner, engine));
    window.ShowWindow(SW_SHOWNORMAL);
    Pump();
    engine->ClearCalls();
    owner.received.clear();  // activation notices
  }
  void PlayVideo(int width, int height) {
    engine->values().state = kStatePlaying;
    engine->values().hasVideo = 1;
    engine->values().videoWidth = width;
    engine->values().videoHeight = height;
  }
  // The calls of the playback operations, with their first argument.
  Log PlaybackCalls() const {
    Log calls;
    for (const FakeVMPlayer::Call& call : engine->Calls())
      if (call.name == "Close" || call.name.starts_with("Seek"))
        calls.push_back(call.name + " " + std::to_string(call.args.size() > 1 ? call.args[1] : call.args[0]));
    return calls;
  }
  void Wheel(int delta) {
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.Picture().Widget(), &event);
  }
  void Key(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &event);
  }
  std::vector<std::string> MenuTexts(int position) {
    QMenu* menu = window.MenuBar().Bar()->actions().at(position)->menu();
    emit menu->aboutToShow();
    std::vector<std::string> texts;
    for (QAction* action : menu->actions())
      if (!action->isSeparator())
        texts.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " [grey]") +
                        (action->isChecked() ? " [tick]" : ""));
    return texts;
  }

  varnplayer_test::TempFolder folder;
  FakeVMPlayer* engine = nullptr;
  OwnerWindow owner;
  CVideoWindow window;
};

TEST_F(VideoWindow, RefusesAnOwnerThatIsNoWindow) {
  CWnd notAWindow;
  EXPECT_FALSE(window.CreateVideoWindow(&notAWindow, engine));
  EXPECT_FALSE(window.CreateVideoWindow(nullptr, engine));
}

TEST_F(VideoWindow, MenuHasTheDriveItemsAndFitsTheDefaultPicture) {
  Create();
  const std::vector<std::string> file = MenuTexts(0);
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(file[0], "播放光盘 D:\\");
  EXPECT_EQ(file[1], "播放光盘 E:\\");
  EXPECT_EQ(file[2], "打开文件...\tAlt+O");
  EXPECT_EQ(window.PictureSize().cx, 320);
  EXPECT_EQ(window.PictureSize().cy, 240);
  EXPECT_EQ(window.GetWindowText(), "MorvaneLumora III - 视频窗口");

  window.SendMessage(WM_COMMAND, 2101);
  window.SendMessage(WM_COMMAND, 2102);  // no third drive
  window.SendMessage(WM_COMMAND, 3078);
  window.SendMessage(WM_COMMAND, 3065);
  EXPECT_EQ(owner.received, (std::vector<std::string>{"message 1540 1", "command 1525", "close"}));
}

TEST_F(VideoWindow, WithoutDrivesTheDoorItemsAreGrey) {
  engine->values().cdDrives.clear();
  Create();
  const std::vector<std::string> file = MenuTexts(0);
  EXPECT_EQ(file[0], "打开文件...\tAlt+O");
  EXPECT_NE(std::find(file.begin(), file.end(), "打开光驱门 [grey]"), file.end());
  EXPECT_NE(std::find(file.begin(), file.end(), "关闭光驱门 [grey]"), file.end());
}

TEST_F(VideoWindow, ResizeToVideoGivesTheVideoItsNativeClientSize) {
  Create();
  PlayVideo(352, 288);
  window.ResizeToVideo(false);
  Pump();
  EXPECT_EQ(window.PictureSize().cx, 352);
  EXPECT_EQ(window.PictureSize().cy, 288);
  EXPECT_EQ(LastVideoRect(*engine), (varnplayer::VideoRect{0, 0, 352, 288}));
}

TEST_F(VideoWindow, VideoLargerThanTheScreenIsShownInAWindowOnTheScreen) {
  Create();
  const RECT area = CWnd::GetWorkArea();
  const int width = (area.right - area.left) * 3;  // 4:3, three screens wide
  PlayVideo(width, width * 3 / 4);
  window.ResizeToVideo(false);
  Pump();
  const QRect frame = window.Widget()->frameGeometry();
  EXPECT_GE(frame.left(), area.left);
  EXPECT_GE(frame.top(), area.top);
  EXPECT_LE(frame.left() + frame.width(), area.right);
  EXPECT_LE(frame.top() + frame.height(), area.bottom);
  const SIZE picture = window.PictureSize();
  EXPECT_NEAR(picture.cx * 3, picture.cy * 4, 4);  // the proportions stay
  EXPECT_EQ(LastVideoRect(*engine), (varnplayer::VideoRect{0, 0, picture.cx, picture.cy}));
}

TEST_F(VideoWindow, FullScreenOnlyForVideoThatPlays) {
  Create();
  engine->values().state = kStatePlaying;  // sound only
  window.SetFullScreen(0);
  EXPECT_FALSE(window.IsFullScreen());
  PlayVideo(352, 288);
  engine->values().state = kStateStopped;
  window.SetFullScreen(0);
  EXPECT_FALSE(window.IsFullScreen());

  engine->values().state = kStatePlaying;
  window.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);  // maximising means full screen here
  EXPECT_TRUE(window.IsFullScreen());
  EXPECT_FALSE(window.HasMenuBar());
  EXPECT_FALSE(window.Widget()->isMaximized());
  Pump();
  // Keep-aspect fits the picture into the screen and centres it.
  const SIZE screen = window.PictureSize();
  const varnplayer::VideoRect fitted = varnplayer::FitVideoRect(352, 288, screen.cx, screen.cy);
  EXPECT_EQ(LastVideoRect(*engine), fitted);
  EXPECT_TRUE(fitted.x > 0 || fitted.y > 0);  // bars on one side

  Key(Qt::Key_Escape);
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_TRUE(window.HasMenuBar());
  Key(Qt::Key_Escape);  // outside full screen it changes nothing
  EXPECT_FALSE(window.IsFullScreen());
}

// Leaving full screen after a video of another size came, the desktop may first report the
// size the window had before full screen; that is no user's resize for the proportions rule
// to correct, and the window ends at the new video's size once the desktop grants it.
TEST_F(VideoWindow, SizesOnTheDesktopsWayOutOfFullScreenAreNoUserResizes) {
  Create();
  PlayVideo(352, 288);
  window.ResizeToVideo(false);
  Pump();
  const QSize old = window.Widget()->size();
  window.SetFullScreen(1);
  ASSERT_TRUE(window.IsFullScreen());
  PlayVideo(640, 360);
  window.ResizeToVideo(false);
  Key(Qt::Key_Escape);
  ASSERT_FALSE(window.IsFullScreen());
  const QSize asked = window.Widget()->size();
  ASSERT_NE(asked, old);

  window.Widget()->resize(old);  // the desktop's restore of the size before full screen
  Pump();
  EXPECT_EQ(window.Widget()->size(), old);  // nothing asked of it
  window.Widget()->resize(asked);  // the desktop grants the size asked for
  Pump();
  EXPECT_EQ(window.PictureSize().cx, 640);
  EXPECT_EQ(window.PictureSize().cy, 360);
}

// The engine's picture takes the focus when clicked; a key pressed there still reaches the
// window, so Esc leaves full screen.
TEST_F(VideoWindow, EscOnTheEnginesPictureLeavesFullScreen) {
  Create();
  PlayVideo(352, 288);
  // Owned by the picture area, as the engine makes it.
  auto* picture = new platform::media::VideoWidget(window.Picture().Widget(), [](UINT, WPARAM, LPARAM) {});
  window.SetFullScreen(1);
  ASSERT_TRUE(window.IsFullScreen());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(picture, &escape);
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_TRUE(window.HasMenuBar());
}

TEST_F(VideoWindow, WheelSeeksTenSecondsANotch) {
  Create();
  Wheel(120);
  Wheel(-240);
  EXPECT_EQ(PlaybackCalls(), (Log{"SeekBackward 10", "SeekForward 20"}));
}

TEST_F(VideoWindow, CloseBoxClosesTheMediaAndKeepsTheWindow) {
  Create();
  EXPECT_FALSE(window.Widget()->close());
  EXPECT_TRUE(window.IsWindowVisible());
  EXPECT_EQ(PlaybackCalls(), (Log{"Close 0"}));
}

TEST_F(VideoWindow, DoubleClickOnAStoppedWindowAsksTheOwnerForFiles) {
  Create();
  engine->values().state = kStateStopped;
  window.SendMessage(WM_LBUTTONDBLCLK);
  EXPECT_EQ(owner.received, (std::vector<std::string>{"command 1538"}));
  PlayVideo(352, 288);
  owner.received.clear();
  window.SendMessage(WM_LBUTTONDBLCLK);
  EXPECT_TRUE(window.IsFullScreen());
  EXPECT_EQ(std::count(owner.received.begin(), owner.received.end(), "command 1538"), 0);
}

TEST_F(VideoWindow, ControlMenuFollowsTheEngine) {
  Create();
  engine->values().state = kStateNoMedia;
  std::vector<std::string> control = MenuTexts(1);
  EXPECT_EQ(control[3], "满屏显示\tCtrl+Home [grey]");
  EXPECT_EQ(control[4], "恢复视窗\tCtrl+End [grey]");
  EXPECT_EQ(control[7], "立体声 [tick]");

  PlayVideo(352, 288);
  engine->values().channelMode = kChannelRightToBoth;
  control = MenuTexts(1);
  EXPECT_EQ(control[3], "满屏显示\tCtrl+Home");
  EXPECT_EQ(control[4], "恢复视窗\tCtrl+End [grey]");
  EXPECT_EQ(control[6], "保持比例 [tick]");
  EXPECT_EQ(control[9], "右声道 [tick]");
}

// Texts of a pop-up and its sub-menus, depth-first, sub-menu items indented.
void CollectTexts(const QMenu& menu, const std::string& indent, std::vector<std::string>& texts) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    texts.push_back(indent + action->text().toStdString() + (action->isEnabled() ? "" : " [grey]") +
                    (action->isChecked() ? " [tick]" : ""));
    if (action->menu()) CollectTexts(*action->menu(), indent + "  ", texts);
  }
}

// A right click on the picture opens the context menu: the drives come before "open files"
// in the play-mode sub-menu, items follow the engine as in the menu bar, and a chosen drive
// goes to the owner. While it is open the idle-cursor count stands still.
TEST_F(VideoWindow, ContextMenuCarriesTheDrivesAndFollowsTheEngine) {
  Create();
  engine->values().state = kStateNoMedia;
  std::vector<std::string> texts;
  bool openWhileTracking = false;
  CMenu::SetTrackHook([&](QMenu& popup) -> UINT {
    CollectTexts(popup, "", texts);
    openWhileTracking = window.IsPopupOpen();
    return 2101;
  });
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
  QApplication::sendEvent(window.Picture().Widget(), &click);
  CMenu::SetTrackHook(nullptr);
  Pump();

  EXPECT_TRUE(openWhileTracking);
  EXPECT_FALSE(window.IsPopupOpen());
  const auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
  EXPECT_TRUE(has("满屏显示\tCtrl+Home [grey]"));
  EXPECT_TRUE(has("显示当前时间进度\tCtrl+Insert [grey]"));
  EXPECT_TRUE(has("  混合声道 [tick]") || has("  立体声 [tick]"));
  EXPECT_TRUE(has("保存当前画面\tF12 [grey]"));  // no picture capture
  const auto drive = std::find(texts.begin(), texts.end(), "  播放光盘 E:\\");
  const auto open = std::find(texts.begin(), texts.end(), "  打开文件...\tAlt+O");
  ASSERT_NE(drive, texts.end());
  ASSERT_NE(open, texts.end());
  EXPECT_EQ(drive + 1, open);
  EXPECT_EQ(owner.received, (std::vector<std::string>{"message 1540 1"}));

  PlayVideo(352, 288);
  engine->values().channelMode = kChannelLeftToBoth;
  texts.clear();
  CMenu::SetTrackHook([&](QMenu& popup) -> UINT {
    CollectTexts(popup, "", texts);
    return 3000;
  });
  window.ShowContextMenu(POINT{0, 0});
  CMenu::SetTrackHook(nullptr);
  Pump();
  EXPECT_TRUE(has("满屏显示\tCtrl+Home"));
  EXPECT_TRUE(has("恢复视窗\tCtrl+End [grey]"));
  EXPECT_TRUE(has("  左声道 [tick]"));
  EXPECT_EQ(owner.received.back(), "command 1525");
}

// The offscreen display has no pointer: the picture is taken to be under it.
class PointerOnPicture : public CVideoWindow {
 protected:
  bool PointerOverPicture() const override { return true; }
};

// In full screen the cursor hides after six idle ticks of the timer, shows again when the
// mouse moves, and stays while the context menu is open or the window is not full screen.
TEST_F(VideoWindow, IdleCursorHidesInFullScreenOnly) {
  PointerOnPicture video;
  ASSERT_TRUE(video.CreateVideoWindow(&owner, engine));
  video.ShowWindow(SW_SHOWNORMAL);
  PlayVideo(352, 288);
  const auto hides = [&] {
    Log calls;
    for (const FakeVMPlayer::Call& call : engine->CallsOf("HideCursor")) calls.push_back(std::to_string(call.args[0]));
    return calls;
  };
  const auto tick = [&](int times) {
    for (int i = 0; i < times; ++i) video.SendMessage(WM_TIMER, CVideoWindow::kCursorTimer);
  };
  tick(10);
  EXPECT_TRUE(hides().empty()) << "not full screen";

  video.SetFullScreen(1);
  ASSERT_TRUE(video.IsFullScreen());
  engine->ClearCalls();
  tick(5);
  EXPECT_TRUE(hides().empty());
  tick(1);
  EXPECT_EQ(hides(), (Log{"1"}));
  tick(3);
  EXPECT_EQ(hides(), (Log{"1"})) << "hidden once";
  video.PictureMouseMove(POINT{40, 30});
  EXPECT_EQ(hides(), (Log{"1", "0"}));

  engine->ClearCalls();
  CMenu::SetTrackHook([&](QMenu&) -> UINT {
    tick(10);
    return 0;
  });
  video.ShowContextMenu(POINT{0, 0});
  CMenu::SetTrackHook(nullptr);
  EXPECT_TRUE(hides().empty()) << "the open menu stops the count";
  video.DestroyWindow();
}

TEST_F(VideoWindow, TopMostFlagIsKeptInTheSettings) {
  const std::string settings = (folder / "video.ini").string();
  {
    CVideoWindow first;
    first.SetSettingsPath(settings);
    ASSERT_TRUE(first.CreateVideoWindow(&owner, engine));
    first.SendMessage(WM_COMMAND, 3086);
    EXPECT_TRUE(first.IsTopMostFlag());
    EXPECT_TRUE(first.IsTopMost());
  }
  EXPECT_EQ(CIniFile(settings).GetString("MAIN_SETUP", "MediaWndTopMost"), "TRUE");
  Create();
  EXPECT_TRUE(window.IsTopMostFlag());
  window.SendMessage(WM_COMMAND, 3064);
  EXPECT_FALSE(window.IsTopMost());
}

}  // namespace
