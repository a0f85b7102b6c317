#include <gtest/gtest.h>

#include <QBackingStore>

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include "programs/varnamp/ui/scroll_text_button.h"
#include "platform/ui/memory_dc.h"
#include "programs/varnamp/ui/skin_elements.h"
#include "programs/varnamp/ui/skin_window_support.h"
#include "programs/varnamp/ui/spectrum_display.h"
#include "platform/ui/window_extras.h"
#include "tests/support/event_pump.h"

namespace {
using namespace varnamp;

QColor Colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

TEST(SpectrumDisplayTest, BarsAndPeaksOnA190By30Element) {
  const QColor field(10, 20, 30);
  QImage background(190, 30, QImage::Format_RGB32);
  background.fill(field);
  CSpectrumState state;
  std::vector<std::uint8_t> bars(19, 0);
  bars[0] = 18;
  bars[18] = 5;
  state.SetData(1, 19, 18, bars.data());

  QImage canvas(190, 30, QImage::Format_RGB32);
  RenderSpectrum(canvas, background, state);
  // Bar 0: nine pixels wide, rows 15 to 29 (its lowest three rows fall below the element).
  EXPECT_EQ(canvas.pixelColor(0, 15), Colour(SpectrumRowColour(12, 30)));
  EXPECT_EQ(canvas.pixelColor(8, 29), Colour(SpectrumRowColour(26, 30)));
  EXPECT_EQ(canvas.pixelColor(4, 13), field);
  EXPECT_EQ(canvas.pixelColor(9, 20), field) << "one-pixel gap";
  EXPECT_EQ(canvas.pixelColor(4, 14), Colour(kSpectrumPeakColour)) << "peak mark 19";
  // Bar 18 at x = 180: level 5, rows 28..29 visible, peak 6 at row 27.
  EXPECT_EQ(canvas.pixelColor(180, 28), Colour(SpectrumRowColour(25, 30)));
  EXPECT_EQ(canvas.pixelColor(180, 27), Colour(kSpectrumPeakColour));
  EXPECT_EQ(canvas.pixelColor(180, 26), field);
  // A silent bar shows its peak mark of 1 three pixels below the bottom: nothing inside.
  EXPECT_EQ(canvas.pixelColor(95, 29), field);
}

TEST(SpectrumDisplayTest, NarrowElementDrawsOnlyItsBackground) {
  QImage background(12, 20, QImage::Format_RGB32);
  background.fill(Qt::darkGreen);
  CSpectrumState state;
  std::vector<std::uint8_t> bars(19, 18);
  state.SetData(1, 19, 18, bars.data());
  QImage canvas(12, 20, QImage::Format_RGB32);
  RenderSpectrum(canvas, background, state);
  EXPECT_EQ(canvas, background);
}

// Every pixel that differs between two rows lies in the rectangle the display repaints.
TEST(SpectrumDisplayTest, TheChangedRectangleHoldsEveryPixelThatMoved) {
  QImage background(95, 40, QImage::Format_RGB32);
  for (int y = 0; y < background.height(); ++y)
    for (int x = 0; x < background.width(); ++x) background.setPixel(x, y, qRgb(x * 2, y * 5, 77));
  std::uint32_t seed = 12345;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(range));
  };
  CSpectrumState state;
  QImage before(background.size(), QImage::Format_RGB32), after(background.size(), QImage::Format_RGB32);
  RenderSpectrum(before, background, state);
  int repainted = 0, whole = 0;
  for (int row = 0; row < 300; ++row) {
    std::vector<std::uint8_t> bars(19);
    for (std::uint8_t& bar : bars) bar = static_cast<std::uint8_t>(row % 40 < 20 ? next(19) : next(2));
    const CSpectrumState previous = state;
    state.SetData(1, 19, 18, bars.data());
    RenderSpectrum(after, background, state);
    const RECT changed = SpectrumChangedRect(95, 40, 19, previous.Levels(), previous.Peaks(), state.Levels(),
                                             state.Peaks());
    for (int y = 0; y < after.height(); ++y) {
      for (int x = 0; x < after.width(); ++x) {
        if (before.pixel(x, y) == after.pixel(x, y)) continue;
        ASSERT_TRUE(x >= changed.left && x < changed.right && y >= changed.top && y < changed.bottom)
            << "row " << row << ": pixel " << x << "," << y << " moved outside the repainted rectangle";
      }
    }
    repainted += (changed.right - changed.left) * (changed.bottom - changed.top);
    whole += 95 * 40;
    before = after;
  }
  EXPECT_LT(repainted * 2, whole) << "bars reach 19 rows of 40: the rows above them are never sent";
}

TEST(ScrollTextButtonTest, WideTextScrollsByCharactersNarrowTextStands) {
  platform::ui::EnsureApplication();
  CWnd parent;
  parent.CreateWnd(nullptr, RECT{0, 0, 200, 40}, 0);
  CScrollTextButton text;
  text.CreateWnd(&parent, RECT{0, 0, 60, 12}, 0);
  text.SetTextFont(platform::ui::FontForFace("宋体", 12));
  text.SetText("短");
  EXPECT_FALSE(text.IsScrolling());
  text.Step();
  EXPECT_EQ(text.Offset(), 0);
  text.SetText("中文歌曲 Chinese and Latin title");
  EXPECT_TRUE(text.IsScrolling());
  text.Step();
  text.Step();
  EXPECT_EQ(text.Offset(), 2);
  EXPECT_EQ(platform::ui::FontForFace("宋体", 12).pixelSize(), 12);
  parent.DestroyWindow();
}

// Whether the scroll timer runs (it is started again as it was).
bool TimerRuns(CScrollTextButton& text) {
  if (!text.KillTimer(CScrollTextButton::kScrollTimer)) return false;
  text.SetTimer(CScrollTextButton::kScrollTimer, CScrollTextButton::kScrollPeriodMs);
  return true;
}

TEST(ScrollTextButtonTest, ItsTimerRunsOnlyWhileTheTextScrolls) {
  platform::ui::EnsureApplication();
  CWnd parent;
  parent.CreateWnd(nullptr, RECT{0, 0, 200, 40}, 0);
  CScrollTextButton text;
  text.CreateWnd(&parent, RECT{0, 0, 60, 12}, 0);
  text.SetTextFont(platform::ui::FontForFace("宋体", 12));
  EXPECT_FALSE(TimerRuns(text));
  text.SetText("短");
  EXPECT_FALSE(TimerRuns(text));
  text.SetText("中文歌曲 Chinese and Latin title");
  EXPECT_TRUE(TimerRuns(text));
  text.SetText("一个更长的中文歌曲名字 with more words");
  EXPECT_TRUE(TimerRuns(text));
  text.SetText("短");
  EXPECT_FALSE(TimerRuns(text));
  parent.DestroyWindow();
}

// Counts the paint events a widget receives and keeps the region of the last one.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;
  QRegion last;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++count;
      last = static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
};

// The window's picture as the display gets it (its backing store).
QImage WindowPicture(CWnd& window) {
  return static_cast<QImage*>(window.Widget()->backingStore()->paintDevice())->copy();
}

// The bounding rectangle of the pixels that differ.
QRect ChangedArea(const QImage& before, const QImage& after) {
  QRect changed;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
  return changed;
}

TEST(SpectrumDisplayTest, RepaintsOnlyWhenTheBarsMoveAndTheWindowIsSeen) {
  platform::ui::EnsureApplication();
  CWnd window;
  window.CreateWnd(nullptr, RECT{0, 0, 200, 40}, 0);
  CSpectrumDisplay display;
  display.CreateWnd(&window, RECT{0, 0, 190, 30}, 0);
  window.ShowWindow(SW_SHOW);
  test_support::PumpEvents();
  PaintCounter paints(display.Widget());
  std::vector<std::uint8_t> bars(19, 0);
  QImage before = WindowPicture(window);
  // Feeds a row with bar 0 at `level`; the area of the window's picture it changed at once.
  const auto feed = [&](std::uint8_t level, bool withWindowPass = false) {
    bars[0] = level;
    before = WindowPicture(window);
    display.SetData(1, 19, 18, bars.data(), withWindowPass);
    return ChangedArea(before, WindowPicture(window));
  };

  // Bar 0 of level 10 and its peak mark of 11 (rows 22 to 29); the other bars stand. The row is
  // drawn at once, straight into the window's picture (no paint pass of the window).
  EXPECT_EQ(feed(10), QRect(0, 22, 9, 8));
  test_support::PumpEvents();
  EXPECT_EQ(paints.count, 0) << "no second trip through the event loop";
  EXPECT_EQ(display.State().Levels()[0], 10);
  // The peak of 11 stands for many blocks: the same levels give the same picture.
  EXPECT_TRUE(feed(10).isEmpty());
  EXPECT_EQ(paints.count, 0) << "an unchanged row repaints nothing";
  // With the window's pass (other areas wait to be painted in the same flush), only where the
  // bar moved: down to level 4 (row 29) under its standing peak mark.
  EXPECT_EQ(feed(4, true), QRect(0, 23, 9, 6));
  EXPECT_EQ(paints.count, 1);
  EXPECT_EQ(paints.last, QRegion(0, 23, 9, 6));

  window.Widget()->showMinimized();
  test_support::PumpEvents();
  paints.count = 0;
  feed(4);
  feed(16);
  EXPECT_EQ(paints.count, 0) << "minimised";
  EXPECT_EQ(display.State().Levels()[0], 16) << "the rows are still taken";

  window.Widget()->showNormal();
  window.ShowWindow(SW_HIDE);
  test_support::PumpEvents();
  paints.count = 0;
  EXPECT_TRUE(feed(2).isEmpty()) << "hidden";
  EXPECT_EQ(paints.count, 0) << "hidden";

  window.ShowWindow(SW_SHOW);
  test_support::PumpEvents();
  EXPECT_FALSE(feed(12).isEmpty()) << "shown again, rows are drawn again";
  window.DestroyWindow();
}

// A window that composes its client area the way the skinned windows do, in a memory DC
// over the part the paint asks for, with a picture that differs at every pixel.
class ComposingWindow : public CWnd {
 public:
  ComposingWindow() { ownerPaints_ = true; }
  RECT composed{};

 protected:
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& target) override {
    RECT client;
    GetClientRect(&client);
    composed = PaintArea(target, client);
    CMemoryDC dc(&target, composed);
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; x += 8) dc.FillSolidRect(x, y, 8, 1, RGB(x, y * 3, (x + y) % 256));
  }
};

TEST(SkinPaintTest, APartialPaintComposesOnlyItsPartAndShowsTheSamePicture) {
  platform::ui::EnsureApplication();
  ComposingWindow window;
  window.CreateWnd(nullptr, RECT{0, 0, 200, 80}, 0);
  QImage whole(200, 80, QImage::Format_RGB32), strip(200, 80, QImage::Format_RGB32);
  whole.fill(Qt::white);
  strip.fill(Qt::white);
  window.Widget()->render(&whole);
  EXPECT_EQ(window.composed, (RECT{0, 0, 200, 80}));
  const QRect part(24, 50, 120, 10);  // a progress bar's strip
  window.Widget()->render(&strip, part.topLeft(), QRegion(part));  // drawn at its own place
  EXPECT_EQ(window.composed, (RECT{24, 50, 144, 60})) << "only the strip is composed";
  EXPECT_EQ(strip.copy(part), whole.copy(part)) << "at its own place in the picture";
  EXPECT_EQ(strip.pixelColor(10, 10), QColor(Qt::white)) << "nothing outside it is painted";
  window.DestroyWindow();
}

// A title line's text keeps its descenders and underscores inside the element's height.
TEST(ScrollTextButtonTest, TheSkinTitleFontFitsItsLine) {
  platform::ui::EnsureApplication();
  CWnd parent;
  parent.CreateWnd(nullptr, RECT{0, 0, 200, 40}, 0);
  for (const int height : {10, 12, 14, 18}) {
    CSkinScrollInfoObject title;
    title.CreateWnd(&parent, RECT{0, 0, 150, height}, 0);
    title.Setup(RECT{0, 0, 150, height}, CBitmap());
    EXPECT_LE(QFontMetrics(title.TextFont()).height(), height);
    EXPECT_GE(title.TextFont().pixelSize(), height / 2);
  }
  parent.DestroyWindow();
}

}  // namespace
