/*
 * Tests the trackbar wrapper in three parts. The pure geometry functions place the channel and
 * thumb for a size, range and position, and map a point back to a position. A CSliderCtrl subclass
 * records its custom-draw stages and thumb state while a parent window records WM_HSCROLL codes,
 * and synthetic mouse events drive a drag and a page step. A dialog template shows that a trackbar
 * control with CS_VERTICAL comes out vertical.
 */
#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/slider_ctrl.h"

namespace {

TEST(SliderGeometry, ChannelAndThumbFollowPosition) {
  // The channel is inset 8 pixels, giving x 8..108 (100 pixels for 0..100). Position 50 centres
  // the 10-pixel thumb at x 58, so it spans 53..63 across y 2..22.
  const auto g = platform::ui::ComputeSliderGeometry(116, 24, false, 0, 100, 50);
  EXPECT_EQ(g.channel, (RECT{8, 8, 108, 16}));
  EXPECT_EQ(g.thumb, (RECT{53, 2, 63, 22}));
  // Vertical: the channel runs y 8..108, and position 10 of 10 centres the thumb at 108, so its
  // top is 103.
  const auto v = platform::ui::ComputeSliderGeometry(24, 116, true, 0, 10, 10);
  EXPECT_EQ(v.channel, (RECT{8, 8, 16, 108}));
  EXPECT_EQ(v.thumb.top, 103);
  // When min equals max, the thumb sits at the channel start, so its left edge is 8 - 5 = 3.
  const auto empty = platform::ui::ComputeSliderGeometry(116, 24, false, 5, 5, 5);  // no span: no division
  EXPECT_EQ(empty.thumb.left, 3);
  // x 58 is 50 pixels into the channel, so position 50. Points beyond either end clamp to 0 and
  // 100.
  EXPECT_EQ(platform::ui::SliderPosFromPoint(116, 24, false, 0, 100, {58, 5}), 50);
  EXPECT_EQ(platform::ui::SliderPosFromPoint(116, 24, false, 0, 100, {-40, 5}), 0);
  EXPECT_EQ(platform::ui::SliderPosFromPoint(116, 24, false, 0, 100, {500, 5}), 100);
}

class Recording : public CSliderCtrl {
 public:
  DWORD OnCustomDraw(SliderCustomDraw& d) override {
    // The pre-paint stage is logged as 0, and each item stage as its part: channel, tics or thumb.
    stages.push_back(d.drawStage == CDDS_PREPAINT ? 0 : static_cast<int>(d.itemSpec));
    if (d.itemSpec == TBCD_THUMB) thumbSelected = d.itemState & CDIS_SELECTED;
    // Asking for item notifications at pre-paint is what makes the item stages follow.
    return d.drawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
  }
  std::vector<int> stages;
  bool thumbSelected = false;
};

class Parent : public CWnd {
 public:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // The low word of wParam is the scroll code.
    if (m == WM_HSCROLL) codes.push_back(LOWORD(w));
    return CWnd::WindowProc(m, w, l);
  }
  std::vector<int> codes;
};

void Mouse(QWidget* w, QEvent::Type type, QPoint p) {
  // A press carries the left button as both trigger and held button. A move has no trigger, and a
  // release holds nothing.
  QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(SliderCtrl, StagesDragAndNotifications) {
  platform::ui::EnsureApplication();
  Parent parent;
  parent.CreateWnd(nullptr, RECT{0, 0, 200, 100}, 0, true);
  Recording slider;
  slider.Create(&parent, RECT{0, 0, 116, 24}, 7);
  slider.SetRange(0, 100);
  slider.SetPos(50);
  // Grabbing the widget forces a paint, which runs the custom-draw stages.
  slider.Widget()->grab();
  EXPECT_EQ(slider.stages, (std::vector<int>{0, TBCD_CHANNEL, TBCD_TICS, TBCD_THUMB}));
  // Point (58, 12) lies on the thumb at position 50, so the press starts a drag.
  Mouse(slider.Widget(), QEvent::MouseButtonPress, {58, 12});
  EXPECT_TRUE(slider.IsThumbPressed());
  slider.stages.clear();
  slider.Widget()->grab();
  EXPECT_TRUE(slider.thumbSelected);
  Mouse(slider.Widget(), QEvent::MouseMove, {88, 12});
  // The drag moves 30 pixels at one unit per pixel: 50 + 30 = 80.
  EXPECT_EQ(slider.GetPos(), 80);
  Mouse(slider.Widget(), QEvent::MouseButtonRelease, {88, 12});
  // A drag reports track codes while moving, then the final position and the end of tracking on
  // release.
  EXPECT_EQ(parent.codes, (std::vector<int>{TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
  parent.codes.clear();
  // With the thumb at 80, a press at x 10 lands left of it, so the position steps back a page, to
  // 70.
  Mouse(slider.Widget(), QEvent::MouseButtonPress, {10, 12});  // beside the thumb: a page back
  EXPECT_EQ(slider.GetPos(), 70);
  EXPECT_EQ(parent.codes, (std::vector<int>{TB_PAGEUP, TB_ENDTRACK}));
}

}  // namespace

namespace {
class SliderPage : public CDialog {
 public:
  SliderPage()
      : CDialog(DialogTemplate{401, "", 100, 100,
                               {{ControlKind::Trackbar, 30, "", 5, 5, 12, 80, CS_VERTICAL},
                                {ControlKind::CheckBox, 31, "静音", 30, 5, 50, 10}}}) {
    // Attaching the trackbar with ID 30 gives `slider` the control built from the template with
    // CS_VERTICAL.
    BindControl(30, slider);
  }
  CSliderCtrl slider;
};

TEST(SliderCtrl, TemplateTrackBarTakesItsOrientation) {
  platform::ui::EnsureApplication();
  SliderPage page;
  ASSERT_TRUE(page.Create(nullptr));
  EXPECT_TRUE(page.slider.IsVertical());
  RECT channel;
  page.slider.GetChannelRect(&channel);
  // Vertical, so the channel is taller than it is wide.
  EXPECT_LT(channel.right - channel.left, channel.bottom - channel.top);
  EXPECT_FALSE(page.IsDlgButtonChecked(31));
  page.CheckDlgButton(31, true);
  EXPECT_TRUE(page.IsDlgButtonChecked(31));
}
}  // namespace
