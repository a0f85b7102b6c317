/*
 * Loads fixture skins into a real host window through CSkinPackage and checks the outcome end to
 * end: window size and region, element placement and clipping, masks and cursors, pixels cropped
 * from the whole-window pictures, tooltips, and the reports that mouse input on elements sends to
 * the host. Error dialogs are captured instead of shown. Input is posted as window messages and
 * pumped through the event loop before checking.
 */
#include "toolkit/skin/ui/skin_package.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "platform/ui/controls.h"
#include "platform/ui/win_defs.h"
#include "platform/ui/window.h"
#include "tests/support/event_pump.h"
#include "tests/support/test_paths.h"
#include "toolkit/skin/ui/skin_host.h"
#include "toolkit/ui/error_dialog.h"

namespace {
using namespace std::chrono_literals;

// A host that routes element messages through DispatchSkinElementMessage and records each
// ISkinHost callback as a string, so tests compare the report sequence directly.
class HostWindow : public CWnd, public skin::ISkinHost {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A message the skin dispatcher consumed returns 0 without reaching the default window
    // procedure.
    if (skin::DispatchSkinElementMessage(*this, message, wParam, lParam)) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void OnSkinButtonClicked(int index) override { reports.push_back("button " + std::to_string(index)); }
  void OnSkinTrackbarNotify(int index, int code, int position) override {
    reports.push_back("trackbar " + std::to_string(index) + " " + std::to_string(code) + " " + std::to_string(position));
  }
  void OnSkinProgressNotify(int index) override { reports.push_back("progress " + std::to_string(index)); }
  void OnSkinKnobNotify(int index) override { reports.push_back("knob " + std::to_string(index)); }
  void OnSkinMouseMove(const std::string& name, int, int) override { moves.push_back(name); }
  std::vector<std::string> reports, moves;
};

class SkinPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    // Each error dialog is recorded and answered IDOK at once, so loading never blocks and tests
    // can count the reports.
    toolkit::SetErrorDialogRunner([this](const toolkit::ErrorDialogRequest& request) {
      errors.push_back(request);
      return IDOK;
    });
    ASSERT_TRUE(host.CreateWnd(nullptr, RECT{0, 0, 50, 50}, 0));
  }
  // The package is destroyed before its host window, and the default dialog runner is restored
  // last.
  void TearDown() override {
    package.Destroy();
    host.DestroyWindow();
    toolkit::SetErrorDialogRunner(nullptr);
  }
  skin::SkinLoadResult Load(const char* name) {
    return package.Load(host, test_support::FixturePath(std::string("skins/") + name + "/skin.ini"), true);
  }
  // Pumps events first so pending paints land, then grabs in RGB32 so pixels compare as plain QRgb
  // values.
  QImage Grab(const CWnd& element) {
    test_support::PumpEvents(20ms);
    return element.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The expected pixel of a fixture picture whose red and green hold the low bytes of the window
  // coordinates and whose blue holds a tag that tells the pictures apart.
  static QRgb Positional(int x, int y, int tag) { return qRgb(x & 255, y & 255, tag); }

  HostWindow host;
  skin::CSkinPackage package;
  std::vector<toolkit::ErrorDialogRequest> errors;
};

TEST_F(SkinPackage, MinimalSkinUsesMainAsMaskWithWhiteHoles) {
  ASSERT_EQ(Load("minimal"), skin::SkinLoadResult::Loaded);
  // The host takes the main picture's size, and the white corner is left out of its region.
  EXPECT_EQ(host.Widget()->size(), QSize(200, 60));
  CRgn region;
  host.GetWindowRgn(&region);
  EXPECT_FALSE(region.PtInRegion(5, 5));   // the white corner is a hole
  EXPECT_TRUE(region.PtInRegion(30, 30));
  EXPECT_TRUE(package.Buttons().empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(SkinPackage, BrokenSkinHasNoMainPicture) {
  EXPECT_EQ(Load("broken"), skin::SkinLoadResult::NoMainPicture);
  EXPECT_TRUE(package.Buttons().empty());
}

TEST_F(SkinPackage, FullSkinPlacesEveryElementInsideTheWindow) {
  ASSERT_EQ(Load("full"), skin::SkinLoadResult::Loaded);
  EXPECT_EQ(host.Widget()->size(), QSize(300, 120));
  CRgn outline;
  host.GetWindowRgn(&outline);
  EXPECT_FALSE(outline.PtInRegion(5, 5));
  EXPECT_TRUE(outline.PtInRegion(12, 12));

  // the button at 400,400 lies outside and is skipped; the 60000 x 60000 one is cut to the window
  ASSERT_EQ(package.Buttons().size(), 4u);
  auto geometry = [](const CWnd& w) { return w.Widget()->geometry(); };
  // The oversized button is cut at the 300 by 120 window: starting at 200,100 it keeps 100 by 20.
  EXPECT_EQ(geometry(*package.Buttons()[3]), QRect(200, 100, 100, 20));
  // With PLAY_FUNCTION named twice, FindButton returns the first and FindLastButton the last.
  EXPECT_EQ(package.FindButton("PLAY_FUNCTION"), package.Buttons()[0].get());
  EXPECT_EQ(package.FindLastButton("PLAY_FUNCTION"), package.Buttons()[2].get());

  // MASK keeps the pixels equal to the colour (the white left columns are cut away)
  CRgn buttonShape;
  package.Buttons()[0]->GetWindowRgn(&buttonShape);
  EXPECT_FALSE(buttonShape.PtInRegion(5, 10));
  EXPECT_TRUE(buttonShape.PtInRegion(15, 10));
  // A bitmap cursor loaded from the skin, not a standard shape.
  EXPECT_EQ(package.Buttons()[0]->Widget()->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(package.Buttons()[0]->Widget()->cursor().hotSpot(), QPoint(3, 2));
  EXPECT_TRUE(package.Buttons()[1]->HasSecondSet());

  ASSERT_EQ(package.Trackbars().size(), 1u);
  ASSERT_EQ(package.ProgressBars().size(), 2u);
  EXPECT_EQ(geometry(*package.ProgressBars()[0]), QRect(10, 77, 200, 14));  // thumb 14 high: 3 up, 3 down
  EXPECT_EQ(geometry(*package.ProgressBars()[1]), QRect(277, 10, 16, 80));  // thumb 16 wide: 3 left, 4 right
  EXPECT_EQ(package.ProgressBars()[1]->GetPos(), 50);
  ASSERT_EQ(package.Knobs().size(), 1u);
  ASSERT_EQ(package.Timers().size(), 1u);
  ASSERT_EQ(package.Indicators().size(), 4u);
  EXPECT_EQ(package.FindIndicator("PLAYLOOP_INFO")->FrameCount(), 3);
  EXPECT_EQ(package.FindIndicator("MANY_INFO")->FrameCount(), skin::kMaxIndicatorFrames);
  // a name that climbs out of the skin folder is not read
  EXPECT_TRUE(package.FindIndicator("OUTSIDE_INFO")->Frame(0).IsNull());
  // missing and refused files: one report for the whole skin
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].detail.find("minimal"), std::string::npos);
}

TEST_F(SkinPackage, ElementPixelsAreTheCropsOfTheWholeWindowPictures) {
  ASSERT_EQ(Load("full"), skin::SkinLoadResult::Loaded);
  host.Widget()->show();
  test_support::PumpEvents(30ms);
  CSkinButtonObject& mute = *package.Buttons()[1];  // at 60,20
  // The button at 60,20 shows, at its pixel 12,7, the normal picture's pixel at window position
  // 72,27 (tag 40).
  EXPECT_EQ(Grab(mute).pixel(12, 7), Positional(72, 27, 40));

  // MAKELONG packs x into the low word and y into the high one, as mouse messages expect.
  mute.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(12, 7));
  test_support::PumpEvents(30ms);
  EXPECT_EQ(Grab(mute).pixel(12, 7), Positional(72, 27, 200));  // pressed: from DownBMP
  mute.PostMessage(WM_LBUTTONUP, 0, MAKELONG(12, 7));
  // The click report is posted rather than called, so the test waits for it to arrive.
  test_support::WaitUntilPumped([&] { return !host.reports.empty(); }, 2000ms);
  EXPECT_EQ(host.reports, std::vector<std::string>{"button 1"});

  mute.ToggleState();  // what the dialog does on the report: second state
  mute.RedrawWindow();
  // The second state draws from its own files, a flat colour here rather than a crop.
  EXPECT_EQ(Grab(mute).pixel(12, 7), qRgb(10, 200, 10));

  CSkinTimerObject& timer = *package.Timers()[0];
  timer.SetText("8");
  const QImage shown = Grab(timer);
  EXPECT_EQ(shown.pixel(70, 2), Positional(80, 97, 40));  // past the text: the background
  EXPECT_GT(qGreen(shown.pixel(5, 3)), 200);               // the lit top segment of the 8
}

TEST_F(SkinPackage, TooltipsCanBeSwitchedOff) {
  ASSERT_EQ(Load("full"), skin::SkinLoadResult::Loaded);
  EXPECT_EQ(CToolTipCtrl::GetText(*package.Buttons()[0]), "Play");
  EXPECT_EQ(CToolTipCtrl::GetText(*package.ProgressBars()[1]), "Volume");
  package.EnableTooltips(false);
  EXPECT_EQ(CToolTipCtrl::GetText(*package.Buttons()[0]), "");
  package.EnableTooltips(true);
  EXPECT_EQ(CToolTipCtrl::GetText(*package.Knobs()[0]), "Speed");
}

TEST_F(SkinPackage, ClickReleasedOutsideReportsNothing) {
  ASSERT_EQ(Load("full"), skin::SkinLoadResult::Loaded);
  host.Widget()->show();
  CSkinButtonObject& play = *package.Buttons()[0];
  // Pressed inside, then moved and released 100 pixels to the right; because the release falls
  // outside the button no click is reported, but the move is, under the element's NAME.
  play.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(20, 10));
  play.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(120, 10));
  play.PostMessage(WM_LBUTTONUP, 0, MAKELONG(120, 10));
  test_support::PumpEvents(100ms);
  EXPECT_TRUE(host.reports.empty());
  EXPECT_FALSE(host.moves.empty());
  EXPECT_EQ(host.moves.front(), "PLAY_FUNCTION");
}

TEST_F(SkinPackage, TrackbarReportsWhileDraggingAndAtRelease) {
  ASSERT_EQ(Load("full"), skin::SkinLoadResult::Loaded);
  host.Widget()->show();
  CSkinTrackbarObject& bar = *package.Trackbars()[0];
  // Each drag move reports code 4 with the current position, and the release reports code 8 with
  // the final one, so two moves give three reports.
  bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(60, 8));
  bar.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(100, 8));
  bar.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(150, 8));
  bar.PostMessage(WM_LBUTTONUP, 0, MAKELONG(150, 8));
  test_support::WaitUntilPumped([&] { return host.reports.size() >= 3; }, 2000ms);
  ASSERT_EQ(host.reports.size(), 3u);
  EXPECT_EQ(host.reports[0].rfind("trackbar 0 4 ", 0), 0u);
  EXPECT_EQ(host.reports[1].rfind("trackbar 0 4 ", 0), 0u);
  EXPECT_EQ(host.reports[2], "trackbar 0 8 " + std::to_string(bar.GetPos()));
  EXPECT_GT(bar.GetPos(), 30);
}

TEST_F(SkinPackage, IndicatorFramesInListAndStripForm) {
  ASSERT_EQ(Load("full"), skin::SkinLoadResult::Loaded);
  host.Widget()->show();
  CSkinImageInfoObject& loop = *package.FindIndicator("PLAYLOOP_INFO");
  loop.SetFrame(2);
  EXPECT_EQ(Grab(loop).pixel(5, 5), qRgb(0, 0, 180));
  loop.SetFrame(7);  // outside the three frames: frame 0
  EXPECT_EQ(Grab(loop).pixel(5, 5), qRgb(0, 0, 60));
  EXPECT_EQ(loop.GetFrame(), 0);
  CSkinImageInfoObject& lr = *package.FindIndicator("LRSND_INFO");
  lr.SetFrame(1);
  EXPECT_EQ(Grab(lr).pixel(5, 5), qRgb(120, 0, 0));
}

}  // namespace
