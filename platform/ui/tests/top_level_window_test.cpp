/*
 * Tests CWnd's top-level behaviour on Qt. A wheel's fine deltas are summed into 120-step notches.
 * Context menu and activation handlers are called, and close and maximize go through OnClose and
 * OnSysCommand, which keep the window unless Default runs. Show commands, opacity clamping, the
 * menu model and the menu bar's opening hook are covered, along with how mouse capture reacts to
 * modal windows. TopLevel logs each handler call as a string, and the fixture creates a fresh
 * visible window for every test.
 */
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/ui/menu.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/window.h"

namespace {

// Pumps events in 10 ms slices until `done` holds or `ms` runs out, because the window system
// delivers activation and state changes asynchronously.
void PumpUntil(const std::function<bool()>& done, int ms = 2000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class TopLevel : public CWnd {
 public:
  void OnActivate(UINT state, CWnd*, BOOL) override { log.push_back("activate " + std::to_string(state)); }
  void OnMouseWheel(UINT, short delta, POINT) override { log.push_back("wheel " + std::to_string(delta)); }
  void OnContextMenu(CWnd* window, POINT screen) override {
    log.push_back(std::string("context ") + (window == this ? "self " : "other ") + std::to_string(screen.x) + "," +
                  std::to_string(screen.y));
  }
  void OnClose() override {
    log.push_back("close");
    // Without Default the close is swallowed, so the window stays open.
    if (allowClose) Default();
  }
  void OnSysCommand(UINT command, LPARAM) override {
    log.push_back("syscommand " + std::to_string(command));
    // Without Default a system command such as maximize or minimize is refused.
    if (allowSysCommand) Default();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Logs wParam, whose value is the command ID for menu commands.
    if (message == WM_COMMAND) log.push_back("command " + std::to_string(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::string> log;
  bool allowClose = false;
  bool allowSysCommand = false;
};

class TopLevelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    ASSERT_TRUE(window.CreateWnd(nullptr, RECT{20, 20, 320, 260}, 0, true));
  }
  TopLevel window;
};

void SendWheel(QWidget* widget, int delta) {
  // The vertical angle delta carries `delta`, the same units as a wheel notch of 120.
  QWheelEvent event(QPointF(5, 5), QPointF(25, 25), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

// The first 120 is one whole notch. Two 40s add up to 80, which is held back until the next 40
// completes a notch. -360 passes through whole.
TEST_F(TopLevelWindow, WheelTurnsInWholeNotchesAfterFineDeltasAddUp) {
  SendWheel(window.Widget(), 120);
  SendWheel(window.Widget(), 40);
  SendWheel(window.Widget(), 40);
  EXPECT_EQ(window.log, (std::vector<std::string>{"wheel 120"}));
  SendWheel(window.Widget(), 40);  // the third touchpad step completes a notch
  SendWheel(window.Widget(), -360);
  EXPECT_EQ(window.log, (std::vector<std::string>{"wheel 120", "wheel 120", "wheel -360"}));
}

TEST_F(TopLevelWindow, ContextMenuAndActivation) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 4), QPoint(103, 204));
  QApplication::sendEvent(window.Widget(), &event);
  ASSERT_FALSE(window.log.empty());
  // The handler gets the event's global position, 103,204, and the window itself as target.
  EXPECT_EQ(window.log.back(), "context self 103,204");

  window.log.clear();
  window.SetForegroundWindow();
  PumpUntil([&] { return !window.log.empty(); });
  ASSERT_FALSE(window.log.empty());
  // State 1 is the active state.
  EXPECT_EQ(window.log.front(), "activate 1");
}

TEST_F(TopLevelWindow, CloseBoxAndWmCloseKeepTheWindowUnlessTheHandlerAllows) {
  // close() fails because OnClose did not call Default. WM_CLOSE also reaches OnClose, which is
  // why "close" is logged twice.
  EXPECT_FALSE(window.Widget()->close());
  window.SendMessage(WM_CLOSE);
  EXPECT_TRUE(window.IsWindowVisible());
  EXPECT_EQ(window.log, (std::vector<std::string>{"close", "close"}));
  window.allowClose = true;
  EXPECT_TRUE(window.Widget()->close());
  EXPECT_FALSE(window.IsWindowVisible());
}

TEST_F(TopLevelWindow, MaximizeBecomesASystemCommandThatMayBeRefused) {
  // A maximize request from Qt becomes SC_MAXIMIZE through OnSysCommand. Refused, it leaves the
  // window unmaximized.
  window.Widget()->showMaximized();
  PumpUntil([&] { return !window.log.empty(); });
  EXPECT_EQ(window.log, (std::vector<std::string>{"syscommand " + std::to_string(SC_MAXIMIZE)}));
  EXPECT_FALSE(window.Widget()->isMaximized());

  window.log.clear();
  window.allowSysCommand = true;
  window.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_TRUE(window.Widget()->isMaximized());
  window.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_FALSE(window.Widget()->isMaximized());
}

TEST_F(TopLevelWindow, ShowCommandsOpacityAndWorkArea) {
  window.ShowWindow(SW_HIDE);
  EXPECT_FALSE(window.IsWindowVisible());
  window.ShowWindow(SW_SHOWNOACTIVATE);
  EXPECT_TRUE(window.IsWindowVisible());
  // The show-without-activating attribute is cleared again once the show is done.
  EXPECT_FALSE(window.Widget()->testAttribute(Qt::WA_ShowWithoutActivating));  // only for that show
  window.allowSysCommand = true;
  // Minimizing goes through OnSysCommand too, so it must be allowed first.
  window.ShowWindow(SW_MINIMIZE);
  EXPECT_TRUE(window.IsIconic());
  window.ShowWindow(SW_RESTORE);
  EXPECT_FALSE(window.IsIconic());

  window.SetWindowOpacity(0.8);
  EXPECT_NEAR(window.Widget()->windowOpacity(), 0.8, 0.01);
  // Opacity is clamped to 1.0.
  window.SetWindowOpacity(3.0);
  EXPECT_NEAR(window.Widget()->windowOpacity(), 1.0, 0.01);

  const RECT area = CWnd::GetWorkArea();
  EXPECT_GT(area.right - area.left, 0);
  EXPECT_GT(area.bottom - area.top, 0);
}

TEST(MenuModel, InsertAndDeleteByPositionAndByCommand) {
  RegisterMenuResource(9901, {{MF_POPUP, 0, "File", {{MF_STRING, 10, "Open", {}}, {MF_STRING, 11, "Exit", {}}}},
                              {MF_POPUP, 0, "View", {{MF_STRING, 20, "Zoom", {}}}}});
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(9901));
  // Without MF_BYPOSITION the first argument is a command ID. Item 11 is found inside the File
  // sub-menu, and the new item goes before it.
  ASSERT_TRUE(menu.InsertMenu(11, MF_STRING, 2100, "Disc D:"));  // before "Exit", inside the sub-menu
  CMenu file;
  file.Attach(menu.GetSubMenu(0));
  ASSERT_EQ(file.GetMenuItemCount(), 3);
  EXPECT_EQ(file.GetMenuItemID(1), 2100u);
  EXPECT_EQ(file.GetMenuString(1), "Disc D:");
  // No item has ID 77, so nothing is inserted.
  EXPECT_FALSE(menu.InsertMenu(77, MF_STRING, 1, "nowhere"));
  // Position 99 lies past the three items, so the item is appended at index 3 and keeps MF_GRAYED.
  ASSERT_TRUE(file.InsertMenu(99, MF_BYPOSITION | MF_GRAYED, 12, "Last"));
  EXPECT_EQ(file.GetMenuItemID(3), 12u);
  EXPECT_EQ(file.GetMenuState(3) & MF_GRAYED, MF_GRAYED);

  EXPECT_TRUE(menu.DeleteMenu(2100, 0));
  // File went Open, 2100, Exit, Last. Deleting 2100 leaves Open, Exit, Last.
  EXPECT_EQ(file.GetMenuItemCount(), 3);
  EXPECT_EQ(file.GetMenuItemID(1), 11u);
  EXPECT_TRUE(file.DeleteMenu(0, MF_BYPOSITION));
  EXPECT_EQ(file.GetMenuItemID(0), 11u);
  // Only positions 0 and 1 exist after the previous delete.
  EXPECT_FALSE(file.DeleteMenu(5, MF_BYPOSITION));
  // 2100 was already deleted, so the second delete fails.
  EXPECT_FALSE(menu.DeleteMenu(2100, 0));
}

TEST_F(TopLevelWindow, MenuBarRunsTheOpeningHookBeforeFillingAPopup) {
  RegisterMenuResource(9902, {{MF_POPUP, 0, "&File", {{MF_STRING, 10, "Open", {}}, {MF_STRING, 11, "Close", {}}}}});
  CWnd client;
  ASSERT_TRUE(client.CreateWnd(&window, RECT{0, 0, 300, 240}, 0, true));
  platform::ui::MenuBar bar(window, 9902);
  ASSERT_TRUE(bar.IsLoaded());
  // The hook receives the popup's handle and its position on the bar. It runs before the popup is
  // filled, so the grey state it sets shows.
  bar.SetOpeningHook([&](const HMENU& popup, int position) {
    CMenu sub;
    sub.Attach(popup);
    sub.EnableMenuItem(11, false);
    // The handle is detached before `sub` goes out of scope, leaving the bar's popup attached only
    // to the bar.
    sub.Detach();
    window.log.push_back("opening " + std::to_string(position));
  });
  QMenu* file = bar.Bar()->actions().at(0)->menu();
  ASSERT_NE(file, nullptr);
  emit file->aboutToShow();
  ASSERT_EQ(file->actions().size(), 2);
  EXPECT_FALSE(file->actions().at(1)->isEnabled());
  file->actions().at(0)->trigger();
  const auto has = [&](const std::string& entry) {
    return std::find(window.log.begin(), window.log.end(), entry) != window.log.end();
  };
  // A triggered item posts its command, so events are pumped until the window logs it.
  PumpUntil([&] { return has("command 10"); });  // posted to the window
  // Activation entries may arrive at any point while pumping, so they are dropped before
  // comparing.
  std::erase_if(window.log, [](const std::string& entry) { return entry.starts_with("activate"); });
  EXPECT_EQ(window.log, (std::vector<std::string>{"opening 0", "command 10"}));

  // The client was moved below the bar: the window's size for a client adds the bar.
  const int barHeight = bar.Height();
  EXPECT_GT(barHeight, 0);
  // The client was moved below the bar, so a 352 by 288 client needs a window 288 plus the bar's
  // height tall.
  const SIZE size = window.WindowSizeForClient(352, 288, &client);
  EXPECT_EQ(size.cx, 352);
  EXPECT_EQ(size.cy, 288 + barHeight);
  window.Widget()->resize(500, 400);
  EXPECT_EQ(bar.Bar()->width(), 500);  // the bar follows the window's width
  bar.Show(false);
  // A hidden bar takes no height.
  EXPECT_EQ(bar.Height(), 0);
}

}  // namespace

namespace {
TEST(ChildWindow, CreatedHiddenStaysHiddenWhenItsParentShows) {
  platform::ui::EnsureApplication();
  CWnd parent;
  ASSERT_TRUE(parent.CreateWnd(nullptr, RECT{0, 0, 100, 100}, 0, false));
  CWnd hidden;
  CWnd shown;
  ASSERT_TRUE(hidden.CreateWnd(&parent, RECT{0, 0, 10, 10}, 0, false));
  ASSERT_TRUE(shown.CreateWnd(&parent, RECT{10, 10, 20, 20}, 0, true));
  parent.ShowWindow(SW_SHOWNORMAL);
  // A child created hidden stays hidden when its parent is shown, while a child created visible
  // appears with it.
  EXPECT_FALSE(hidden.IsWindowVisible());
  EXPECT_TRUE(shown.IsWindowVisible());
}
}  // namespace

namespace {
class CaptureHolder : public CWnd {
 public:
  // Records the window the capture went to; nullptr means it was released.
  void OnCaptureChanged(CWnd* newCapture) override { lostTo.push_back(newCapture); }
  std::vector<CWnd*> lostTo;
};

// A control that tracks the pointer holds the capture; a modal window opened from its click
// must get the clicks (the capture ends), while an ordinary window leaves the capture alone.
TEST_F(TopLevelWindow, ModalWindowEndsTheCaptureOfTheWindowItBlocks) {
  CaptureHolder button;
  ASSERT_TRUE(button.CreateWnd(&window, RECT{10, 10, 60, 40}, 0, true));
  PumpUntil([&] { return window.Widget()->isVisible(); });
  button.SetCapture();

  QWidget plain;
  plain.show();
  QCoreApplication::processEvents();
  // An ordinary window opening does not take the capture from the button.
  EXPECT_EQ(CWnd::GetCapture(), &button);

  QWidget modal;
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  // Events are pumped for up to half a second until the application-modal window releases the
  // capture.
  PumpUntil([] { return CWnd::GetCapture() == nullptr; }, 500);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // The button was told once that it lost the capture, to no window.
  EXPECT_EQ(button.lostTo, (std::vector<CWnd*>{nullptr}));
  modal.hide();
}

TEST_F(TopLevelWindow, ModalWindowKeepsTheCaptureOfAnotherWindow) {
  TopLevel other;
  ASSERT_TRUE(other.CreateWnd(nullptr, RECT{400, 20, 500, 120}, 0, true));
  CaptureHolder control;
  ASSERT_TRUE(control.CreateWnd(&other, RECT{0, 0, 20, 20}, 0, true));
  control.SetCapture();
  // A window modal to `window` alone blocks only it.
  QWidget modal(window.Widget(), Qt::Dialog);
  modal.setWindowModality(Qt::WindowModal);
  modal.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(CWnd::GetCapture(), &control);
  modal.hide();
  // The capture is released so it does not outlast the test.
  CWnd::ReleaseCapture();
}
}  // namespace
