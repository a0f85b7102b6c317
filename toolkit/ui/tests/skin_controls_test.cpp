/*
 * Drives the skinned button, percentage bar, round knob and time display with Qt mouse and focus
 * events sent straight to each control's widget, then grabs the widget and reads pixels to see
 * which bitmap was painted. Every control is filled with solid-colour bitmaps, so a single probed
 * pixel names the state shown. The fixture activates its owner window before each test, and the
 * tests check hover flags, the global capture and the command ids that reach the owner. TearDown
 * releases any capture so a hovering control cannot leave it set for the next test.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "test_images.h"
#include "toolkit/ui/round_slider.h"
#include "toolkit/ui/skin_button.h"
#include "toolkit/ui/time_display.h"

namespace {

// The event carries both the widget-local point and its global mapping, so the control sees the
// same place whichever one it reads; sendEvent delivers synchronously, so the control's state has
// changed by the time this returns.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}
// held names the buttons reported as down during the move; passing Qt::LeftButton simulates a drag
// that began somewhere else.
void Move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
  SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, held);
}
// Press reports the left button as held, and Release reports no buttons held, as after the button
// has come up.
void Press(QWidget* w, QPoint p) { SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
void Release(QWidget* w, QPoint p) { SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
void DoubleClick(QWidget* w, QPoint p) {
  SendMouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
}

// Renders the whole control into a fresh image on every call, so the colour reflects the state
// left by the last event.
QColor Probe(CWnd& wnd, int x, int y) { return wnd.Widget()->grab().toImage().pixelColor(x, y); }

// Records the low word of each command's wParam, which the tests compare with the id they gave at
// Create; returning TRUE marks the command handled.
class Owner : public CWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
  std::vector<int> commands;
};

class SkinControlsTest : public ::testing::Test {
 protected:
  // The owner is a top-level window and is activated before any control exists, because the hover
  // tests assert CWnd::HasActiveWindow; processEvents lets the activation take effect.
  void SetUp() override {
    platform::ui::EnsureApplication();
    owner.CreateWnd(nullptr, RECT{0, 0, 300, 200}, 0, true);
    owner.Widget()->activateWindow();
    QApplication::setActiveWindow(owner.Widget());
    QCoreApplication::processEvents();
  }
  // A hovering control holds the global capture, so releasing it here keeps one test's capture
  // from leaking into the next.
  void TearDown() override { CWnd::ReleaseCapture(); }
  Owner owner;
};

// One distinct colour per button state, so that one probed pixel identifies the image painted.
const QColor kNormal(200, 0, 0), kOver(0, 200, 0), kDown(0, 0, 200), kDisabled(90, 90, 90);

// Fills bitmap set `set` with 40x20 solid images; shift lightens every colour by lighter(100 +
// shift), so shift 0 leaves the colours unchanged and shift 50 gives lighter(150), which tells a
// second set apart from the first.
void FillButton(CSkinButton& b, int set = 0, int shift = 0) {
  b.SetBitmaps(set, SolidBitmap(40, 20, kNormal.lighter(100 + shift)), SolidBitmap(40, 20, kOver.lighter(100 + shift)),
               SolidBitmap(40, 20, kDown.lighter(100 + shift)), SolidBitmap(40, 20, kDisabled.lighter(100 + shift)));
}

// Hover takes the capture, so the move to (100,100), over the owner, still reaches the button,
// which drops hover and releases the capture; a press and release over the button send command
// 1001 to the owner.
TEST_F(SkinControlsTest, ButtonShowsImageByStateHoverPressAndDisable) {
  ASSERT_TRUE(CWnd::HasActiveWindow());
  CSkinButton button;
  button.Create("", &owner, RECT{10, 10, 50, 30}, 1001);
  FillButton(button);
  QWidget* w = button.Widget();
  EXPECT_EQ(Probe(button, 5, 5), kNormal);
  Move(w, {5, 5});
  EXPECT_TRUE(button.IsHovering());
  EXPECT_EQ(CWnd::GetCapture(), &button);
  EXPECT_EQ(Probe(button, 5, 5), kOver);
  Move(w, {30, 15});  // still over the button: the window under the pointer is the button
  EXPECT_TRUE(button.IsHovering());
  Press(w, {5, 5});
  EXPECT_EQ(Probe(button, 5, 5), kDown);
  Release(w, {5, 5});
  EXPECT_EQ(owner.commands, std::vector<int>{1001});
  Move(w, {100, 100});  // off the button, over the owner
  EXPECT_FALSE(button.IsHovering());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(Probe(button, 5, 5), kNormal);
  button.EnableWindow(false);
  EXPECT_EQ(Probe(button, 5, 5), kDisabled);
}

// A move that arrives with the left button already held counts as a drag from elsewhere: no hover
// and the normal image.
TEST_F(SkinControlsTest, PressThatBeganElsewhereDoesNotLight) {
  CSkinButton button;
  button.Create("", &owner, RECT{10, 10, 50, 30}, 1);
  FillButton(button);
  Move(button.Widget(), {5, 5}, Qt::LeftButton);
  EXPECT_FALSE(button.IsHovering());
  EXPECT_EQ(Probe(button, 5, 5), kNormal);
}

// With the T flag set, the button keeps the normal image even while it is hovered and pressed.
TEST_F(SkinControlsTest, TFlagShowsNormalWhilePressedOrHovered) {
  CSkinButton button;
  button.Create("", &owner, RECT{10, 10, 50, 30}, 1);
  FillButton(button);
  button.SetTFlag(true);
  Move(button.Widget(), {5, 5});
  Press(button.Widget(), {5, 5});
  EXPECT_EQ(Probe(button, 5, 5), kNormal);
}

// ToggleState does nothing while only set 0 is filled; once set 1 is filled with colours lightened
// by 50, the toggle switches to it and the normal image becomes kNormal.lighter(150).
TEST_F(SkinControlsTest, SecondSetAndToggle) {
  CSkinButton button;
  button.Create("", &owner, RECT{10, 10, 50, 30}, 1);
  FillButton(button);
  button.ToggleState();
  EXPECT_EQ(button.GetState(), 0);  // no second set: stays
  FillButton(button, 1, 50);
  button.ToggleState();
  EXPECT_EQ(button.GetState(), 1);
  EXPECT_EQ(Probe(button, 5, 5), kNormal.lighter(150));
}

// The final true passed to Create makes the button start hovered, showing the hover image before
// any mouse input.
TEST_F(SkinControlsTest, DefaultButtonStartsHovered) {
  CSkinButton button;
  button.Create("", &owner, RECT{10, 10, 50, 30}, 1, true);
  FillButton(button);
  EXPECT_TRUE(button.IsHovering());
  EXPECT_EQ(Probe(button, 5, 5), kOver);
}

TEST_F(SkinControlsTest, LosingFocusClearsHover) {
  CSkinButton button;
  button.Create("", &owner, RECT{10, 10, 50, 30}, 1);
  FillButton(button);
  Move(button.Widget(), {5, 5});
  ASSERT_TRUE(button.IsHovering());
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(button.Widget(), &out);
  EXPECT_FALSE(button.IsHovering());
}

// Another window taking the capture leaves the hover and its image in place, and the button does
// not take the capture back; only the focus-out clears the hover.
TEST_F(SkinControlsTest, LosingCaptureKeepsHoverOnlyFocusClearsIt) {
  CSkinButton button;
  button.Create("", &owner, RECT{10, 10, 50, 30}, 1);
  FillButton(button);
  CWnd other;
  other.CreateWnd(&owner, RECT{100, 100, 150, 150}, 2);
  Move(button.Widget(), {5, 5});
  ASSERT_TRUE(button.IsHovering());
  other.SetCapture();
  EXPECT_EQ(CWnd::GetCapture(), &other);  // the capture is not taken back from its new holder
  EXPECT_TRUE(button.IsHovering());
  EXPECT_EQ(Probe(button, 5, 5), kOver);
  CWnd::ReleaseCapture();
  EXPECT_TRUE(button.IsHovering());
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(button.Widget(), &out);
  EXPECT_FALSE(button.IsHovering());
  EXPECT_EQ(Probe(button, 5, 5), kNormal);
}

// --- percentage bar ---

const QColor kEmpty(20, 20, 20), kFull(240, 160, 0), kThumb(0, 255, 255), kPressed(255, 0, 255);

// The bar is 110 wide and its thumb 10 wide, which leaves a 100-pixel track, so position 50 ends
// the fill at x 50 and places the thumb at x 50..59, centred at (12 - 6) / 2 = 3 in height.
TEST_F(SkinControlsTest, HorizontalBarPaintsFillAndThumb) {
  CSkinProgressBar bar;
  bar.Create("", &owner, RECT{0, 50, 110, 62}, 2);
  bar.SetBarBitmaps(SolidBitmap(110, 12, kEmpty), SolidBitmap(110, 12, kFull));
  bar.SetThumb(SolidBitmap(10, 6, kThumb), SolidBitmap(10, 6, kPressed));
  bar.SetPos(50);
  const QImage shot = bar.Widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(49, 0), kFull);
  EXPECT_EQ(shot.pixelColor(60, 0), kEmpty);
  EXPECT_EQ(shot.pixelColor(52, 6), kThumb);  // thumb at x 50..59, y 3..8
  EXPECT_EQ(shot.pixelColor(52, 1), kEmpty);
}

// A press at x 25 on the 100-pixel track sets position 25 at once; SetPos is ignored while
// dragging; the move to x 115, past the end, clamps to 100 and paints the pressed thumb at x
// 100..109; after the release SetPos works again.
TEST_F(SkinControlsTest, BarDragSetsValueFreezesSetPosAndShowsPressedThumb) {
  CSkinProgressBar bar;
  bar.Create("", &owner, RECT{0, 50, 110, 62}, 2);
  bar.SetBarBitmaps(SolidBitmap(110, 12, kEmpty), SolidBitmap(110, 12, kFull));
  bar.SetThumb(SolidBitmap(10, 6, kThumb), SolidBitmap(10, 6, kPressed));
  QWidget* w = bar.Widget();
  Press(w, {25, 5});
  EXPECT_TRUE(bar.IsDragging());
  EXPECT_EQ(bar.GetPos(), 25);
  bar.SetPos(80);  // a timer during the drag changes nothing
  EXPECT_EQ(bar.GetPos(), 25);
  Move(w, {115, 5}, Qt::LeftButton);  // beyond the end
  EXPECT_EQ(bar.GetPos(), 100);
  EXPECT_EQ(Probe(bar, 105, 5), kPressed);
  Release(w, {115, 5});
  EXPECT_FALSE(bar.IsDragging());
  bar.SetPos(10);
  EXPECT_EQ(bar.GetPos(), 10);
}

// After ExchangeSetting(0) the bar fills from the bottom: 30 percent of 100 pixels leaves the top
// 70 empty, and a press above the top (y -20) clamps to 100.
TEST_F(SkinControlsTest, VerticalBarFillsFromBottom) {
  CSkinProgressBar bar;
  bar.Create("", &owner, RECT{200, 0, 212, 100}, 3);
  bar.ExchangeSetting(0);
  bar.SetBarBitmaps(SolidBitmap(12, 100, kEmpty), SolidBitmap(12, 100, kFull));
  bar.SetPos(30);
  EXPECT_EQ(Probe(bar, 5, 69), kEmpty);
  EXPECT_EQ(Probe(bar, 5, 71), kFull);
  Press(bar.Widget(), {5, -20});
  EXPECT_EQ(bar.GetPos(), 100);
  Release(bar.Widget(), {5, -20});
}

// Bar and thumb are both 10 wide, so the track has zero length; the press must yield 0 rather than
// divide by the track length.
TEST_F(SkinControlsTest, BarAsNarrowAsItsThumbDoesNotDivideByZero) {
  CSkinProgressBar bar;
  bar.Create("", &owner, RECT{0, 50, 10, 62}, 2);
  bar.SetBarBitmaps(SolidBitmap(10, 12, kEmpty), SolidBitmap(10, 12, kFull));
  bar.SetThumb(SolidBitmap(10, 6, kThumb), SolidBitmap(10, 6, kPressed));
  Press(bar.Widget(), {5, 5});
  EXPECT_EQ(bar.GetPos(), 0);
  Release(bar.Widget(), {5, 5});
}

// --- knob ---

CBitmap KnobStrip() { return CellStrip(12, 30, 30); }

// Strip cell i is grey 10 * (i + 1), so the probed colour gives the position. On the 30x30 knob
// the top centre maps to sector 5, but only a move with the button held changes the position. The
// move into disabled sector 3 is ignored, (29,14), just above the centre line on the right, gives
// 11, and once released the knob holds no capture and ignores moves. Position 12 lies outside the
// 12 cells, so enabling it fails.
TEST_F(SkinControlsTest, KnobDragFollowsSectorsAndSkipsDisabledOnes) {
  CRoundSlider knob;
  knob.Create("", &owner, RECT{100, 100, 130, 130}, 4);
  knob.SetStrip(KnobStrip());
  QWidget* w = knob.Widget();
  EXPECT_EQ(Probe(knob, 5, 5), QColor(10, 10, 10));
  Press(w, {15, 0});
  EXPECT_EQ(knob.GetPos(), 0);  // a press alone does not move it
  Move(w, {15, 0}, Qt::LeftButton);
  EXPECT_EQ(knob.GetPos(), 5);
  EXPECT_EQ(Probe(knob, 5, 5), QColor(60, 60, 60));
  knob.EnablePosition(3, false);
  Move(w, {5, 5}, Qt::LeftButton);  // 45 degrees: sector 3
  EXPECT_EQ(knob.GetPos(), 5);
  Move(w, {29, 14}, Qt::LeftButton);
  EXPECT_EQ(knob.GetPos(), 11);
  Release(w, {29, 14});
  Move(w, {15, 0});  // no capture now: no change
  EXPECT_EQ(knob.GetPos(), 11);
  EXPECT_FALSE(knob.EnablePosition(12, true));
}

// With the default and the position both at 6, a double click goes to 8 and the next one returns
// to the default 6; once 8 is disabled, the double click leaves the position at 6.
TEST_F(SkinControlsTest, KnobDoubleClick) {
  CRoundSlider knob;
  knob.Create("", &owner, RECT{100, 100, 130, 130}, 4);
  knob.SetStrip(KnobStrip());
  knob.SetDefaultPos(6);
  knob.SetPos(6);
  DoubleClick(knob.Widget(), {15, 15});
  EXPECT_EQ(knob.GetPos(), 8);
  DoubleClick(knob.Widget(), {15, 15});
  EXPECT_EQ(knob.GetPos(), 6);
  knob.EnablePosition(8, false);
  DoubleClick(knob.Widget(), {15, 15});
  EXPECT_EQ(knob.GetPos(), 6);
}

// --- time display ---

TEST_F(SkinControlsTest, TimeDisplayDrawsCellsOverBackground) {
  // An empty text shows only the background. "01:2x" becomes cells 0, 1, 10, 2 and 12, drawn 5
  // pixels apart, with cell i grey 10 * (i + 1); past the fifth cell, at x 30, the background
  // shows through. The render mode name is matched case-sensitively: "x-ray" gives 1 and "X-ray"
  // gives 0.
  CTimeDisplay display;
  display.CreateWnd(&owner, RECT{0, 150, 100, 160}, 5);
  display.SetGlyphs(CellStrip(13, 5, 10));
  display.SetBackground(SolidBitmap(100, 10, QColor(1, 2, 3)));
  display.SetMetrics(5, 0);
  display.SetText("");
  EXPECT_EQ(Probe(display, 2, 2), QColor(1, 2, 3));
  display.SetText("01:2x");
  const QImage shot = display.Widget()->grab().toImage();
  const int expected[] = {0, 1, 10, 2, 12};
  for (int i = 0; i < 5; ++i) {
    const int level = 10 * (expected[i] + 1);
    EXPECT_EQ(shot.pixelColor(i * 5 + 2, 5), QColor(level, level, level)) << i;
  }
  EXPECT_EQ(shot.pixelColor(30, 5), QColor(1, 2, 3));
  display.SetRenderMode("x-ray");
  EXPECT_EQ(display.RenderMode(), 1);
  display.SetRenderMode("X-ray");
  EXPECT_EQ(display.RenderMode(), 0);
}

}  // namespace
