/*
 * Tests window helpers for owned tool windows, per-window tooltips, face-name font mapping and key
 * state. Each test makes sure the application exists, creates real windows with CreateWnd, checks
 * the flags and visibility of the Qt widgets behind them, and destroys them again.
 */
#include "platform/ui/window_extras.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>

#include "platform/ui/win_defs.h"

namespace {

TEST(WindowExtrasTest, OwnedToolWindowStaysWithItsOwnerWithoutActivation) {
  platform::ui::EnsureApplication();
  CWnd owner, panel;
  owner.CreateWnd(nullptr, RECT{10, 10, 110, 60}, 0);
  panel.CreateWnd(nullptr, RECT{200, 10, 260, 60}, 0);
  // The panel is expected to become a top-level Tool window parented to the owner's widget, shown
  // without activation.
  platform::ui::MakeOwnedToolWindow(panel, owner);
  EXPECT_TRUE(panel.Widget()->isWindow());
  EXPECT_EQ(panel.Widget()->parentWidget(), owner.Widget());
  EXPECT_TRUE(panel.Widget()->windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(panel.Widget()->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(panel.IsWindowVisible());
  panel.DestroyWindow();
  owner.DestroyWindow();
}

TEST(WindowExtrasTest, OwnedToolWindowsGoAndComeBackWithTheMinimisedOwner) {
  platform::ui::EnsureApplication();
  CWnd owner, shown, hidden;
  owner.CreateWnd(nullptr, RECT{10, 10, 110, 60}, 0);
  shown.CreateWnd(nullptr, RECT{200, 10, 260, 60}, 0);
  hidden.CreateWnd(nullptr, RECT{300, 10, 360, 60}, 0);
  platform::ui::MakeOwnedToolWindow(shown, owner);
  platform::ui::MakeOwnedToolWindow(hidden, owner);
  hidden.ShowWindow(SW_HIDE);
  // Minimising the owner hides the shown panel; hiding it and then showing it normally brings that
  // panel back.
  owner.ShowWindow(SW_MINIMIZE);
  EXPECT_FALSE(shown.IsWindowVisible());
  owner.ShowWindow(SW_HIDE);  // to the tray
  owner.ShowWindow(SW_SHOWNORMAL);
  EXPECT_TRUE(shown.IsWindowVisible());
  EXPECT_FALSE(hidden.IsWindowVisible()) << "a panel hidden before stays hidden";
  shown.DestroyWindow();
  hidden.DestroyWindow();
  owner.DestroyWindow();
}

TEST(WindowExtrasTest, TooltipsSwitchedOffPerWindow) {
  platform::ui::EnsureApplication();
  CWnd window, child, other;
  window.CreateWnd(nullptr, RECT{0, 0, 100, 50}, 0);
  child.CreateWnd(&window, RECT{0, 0, 20, 20}, 0);
  other.CreateWnd(nullptr, RECT{0, 0, 100, 50}, 0);
  // Disabling tooltips on the window also covers its child, but not the unrelated window.
  platform::ui::SetToolTipsEnabled(window, false);
  EXPECT_FALSE(platform::ui::ToolTipsEnabled(window));
  EXPECT_TRUE(platform::ui::ToolTipsEnabled(other));
  // The gate swallows the child's tooltip event: the widget never sees it.
  bool seen = false;
  struct Spy : QObject {
    bool* seen;
    explicit Spy(bool* s) : seen(s) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::ToolTip) *seen = true;
      // Returning false leaves the event to go on, so the spy only observes.
      return false;
    }
  } spy(&seen);
  child.Widget()->installEventFilter(&spy);
  QHelpEvent again(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
  QApplication::sendEvent(child.Widget(), &again);
  EXPECT_FALSE(seen);
  platform::ui::SetToolTipsEnabled(window, true);
  QHelpEvent third(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
  QApplication::sendEvent(child.Widget(), &third);
  EXPECT_TRUE(seen);
  child.Widget()->removeEventFilter(&spy);
  other.DestroyWindow();
  window.DestroyWindow();
}

TEST(WindowExtrasTest, ClassicFaceNamesUseTheCjkFont) {
  platform::ui::EnsureApplication();
  const QFont song = platform::ui::FontForFace("宋体", 12);
  EXPECT_EQ(song.pixelSize(), 12);
  // The classic face name itself is not kept among the families.
  EXPECT_FALSE(song.families().contains(QStringLiteral("宋体")));
  EXPECT_TRUE(song.families().contains(QStringLiteral("WenQuanYi Micro Hei")));
  // Any other face name passes through unchanged, here with a size of 0.
  EXPECT_EQ(platform::ui::FontForFace("DejaVu Sans", 0).families().front(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(GetKeyState(0x41), 0);  // only Shift, Ctrl and Alt are tracked
}

}  // namespace
