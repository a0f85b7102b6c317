/*
 * Drives COsdWindow inside a 640×480 parent. It places the text window in the chosen corner 10
 * pixels in, hides it after the delay counted in timer ticks, and refuses texts while disabled or
 * suspended. The fixture sends WM_TIMER with the window's own timer id directly, so the hide
 * happens on an exact tick without waiting on a real timer.
 */
#include "programs/varnplayer/ui/osd_window.h"

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace {

class OsdWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    ASSERT_TRUE(parent.CreateWnd(nullptr, RECT{0, 0, 640, 480}, 0, true));
    ASSERT_TRUE(osd.Create(&parent));
  }
  void Tick() { osd.SendMessage(WM_TIMER, COsdWindow::kTimerId, 0); }
  CWnd parent;
  COsdWindow osd;
};

TEST_F(OsdWindow, TextShowsInItsCornerAndGoesAfterTheDelay) {
  EXPECT_FALSE(osd.IsWindowVisible());
  osd.SetCorner(103);  // bottom right
  osd.SetDelay(2);
  // ShowText returns 1 when the text is shown and 0 when it is refused.
  ASSERT_EQ(osd.ShowText("播放用户打开的媒体文件"), 1);
  EXPECT_TRUE(osd.IsWindowVisible());
  RECT rect;
  osd.GetWindowRect(&rect);
  // The window rect is mapped into parent coordinates so the 10-pixel margin can be checked
  // against the 640×480 client area.
  parent.ScreenToClient(&rect);
  EXPECT_EQ(rect.right, 640 - 10);
  EXPECT_EQ(rect.bottom, 480 - 10);
  EXPECT_GT(rect.right - rect.left, 40);

  // With a delay of 2 the window outlasts two ticks and hides on the third.
  Tick();
  Tick();
  EXPECT_TRUE(osd.IsWindowVisible());
  Tick();
  EXPECT_FALSE(osd.IsWindowVisible());

  osd.SetCorner(100);
  osd.ShowText("top left");
  osd.GetWindowRect(&rect);
  parent.ScreenToClient(&rect);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 10);
}

TEST_F(OsdWindow, DisabledOrSuspendedTakesNoText) {
  osd.Enable(0);
  EXPECT_EQ(osd.ShowText("x"), 0);
  EXPECT_FALSE(osd.IsWindowVisible());
  osd.Enable(1);
  ASSERT_EQ(osd.ShowText("y"), 1);
  osd.Suspend();
  EXPECT_FALSE(osd.IsWindowVisible());
  EXPECT_EQ(osd.ShowText("z"), 0);
  osd.Resume();
  EXPECT_EQ(osd.ShowText("z"), 1);
  EXPECT_TRUE(osd.IsWindowVisible());
}

TEST_F(OsdWindow, SameFontFaceKeepsTheFont) {
  // FontBuilds counts font rebuilds. Setting the face and size the window already has leaves the
  // count unchanged, while a new face and a new size each add one.
  const int builds = osd.FontBuilds();
  osd.SetFontFace("宋体");
  osd.SetFontSize(14);
  EXPECT_EQ(osd.FontBuilds(), builds);
  osd.SetFontFace("Noto Sans CJK SC");
  osd.SetFontSize(20);
  EXPECT_EQ(osd.FontBuilds(), builds + 2);
  EXPECT_EQ(osd.Font().pointSize(), 20);
}

}  // namespace
