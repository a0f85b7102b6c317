/*
 * Tests the small controls: the hyperlink with its fallback through the desktop's default HTML
 * application, auto-sizing labels, the caption bar, the colour swatch, the hover icon button, the
 * picture combo box and the title tip. It also covers the pure helpers for error texts, text
 * fitting and desktop command lines. The service hooks for opening URLs, message boxes and the
 * colour chooser are replaced with lambdas that record their calls, and these are reset afterwards
 * so no hook outlives the locals it captured. When a test reads the desktop's application
 * database, TemporaryDesktop points the XDG variables at empty folders and restores them when it
 * is destroyed.
 */
#include <unistd.h>
#include <optional>
#include <fstream>
#include <filesystem>
#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/services.h"
#include "test_images.h"
#include "toolkit/ui/desktop_open_command.h"
#include "toolkit/ui/small_controls.h"

namespace {
using toolkit::TextAlign;

// Sends a press and then a release at the same point; the release reports no buttons held. Both
// are delivered synchronously, so the click's effects are complete on return.
void Click(QWidget* w, QPoint p) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// A temporary desktop: configuration and data folders with nothing of the real system.
class TemporaryDesktop {
 public:
  // The folder name includes the process id, so test processes running in parallel do not share a
  // root; remove_all clears whatever an earlier run with the same id left behind.
  TemporaryDesktop() {
    root_ = std::filesystem::temp_directory_path() / ("morvane-desktop-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    for (const char* sub : {"config", "config-dirs", "data/applications", "data-dirs"})
      std::filesystem::create_directories(root_ / sub);
    // Saves each variable's previous value, or nullopt if it was unset, before overwriting it, so
    // the destructor can put things back exactly.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ / "config-dirs").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ / "data-dirs").c_str(), 1);
  }
  // A variable that was unset before the constructor ran is unset again, not set to an empty
  // string.
  ~TemporaryDesktop() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::filesystem::remove_all(root_);
  }
  // The path is relative to the root, and its parent folder must already exist because ofstream
  // creates no folders; the temporary stream closes at the end of the statement, so the file is
  // complete before anything reads it.
  void Write(const std::filesystem::path& relative, const std::string& text) {
    std::ofstream(root_ / relative) << text;
  }
  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
  // Each variable's name paired with its value before the constructor changed it.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Code 26 gives the sharing-violation text, an unlisted code gives the generic text with its
// number, and code 31 gives the no-association text that the fallback test expects later.
TEST(SmallControlLogic, HyperlinkErrorTexts) {
  EXPECT_EQ(std::string(toolkit::kHyperlinkErrorPrefix) + toolkit::HyperlinkErrorText(26),
            "Unable to open hyperlink:\n\nA sharing violation occurred. ");
  EXPECT_EQ(toolkit::HyperlinkErrorText(99), "Unknown Error (99) occurred.");
  EXPECT_EQ(toolkit::HyperlinkErrorText(31), "There is no application associated\nwith the given filename extension.");
}

// The size comes from the text. Left keeps the left edge, Right keeps the right edge, and Center
// with true centres both ways: 10 + (100 - 50) / 2 = 35 across and 20 + (20 - 14) / 2 = 23 down.
// Text wider than the rect pushes a right-aligned result past the left edge, 110 - 140 = -30.
TEST(SmallControlLogic, FitRectToText) {
  const RECT w{10, 20, 110, 40};
  EXPECT_EQ(toolkit::FitRectToText(w, {50, 14}, TextAlign::Left, false), (RECT{10, 20, 60, 34}));
  EXPECT_EQ(toolkit::FitRectToText(w, {50, 14}, TextAlign::Right, false), (RECT{60, 20, 110, 34}));
  EXPECT_EQ(toolkit::FitRectToText(w, {50, 14}, TextAlign::Center, true), (RECT{35, 23, 85, 37}));
  EXPECT_EQ(toolkit::FitRectToText(w, {140, 14}, TextAlign::Right, false), (RECT{-30, 20, 110, 34}));
}

TEST(SmallControlLogic, TitleTipRule) {
  EXPECT_FALSE(toolkit::TitleTipNeeded(100, 0, 90));
  EXPECT_TRUE(toolkit::TitleTipNeeded(100, 0, 98));
  EXPECT_TRUE(toolkit::TitleTipNeeded(100, 10, 90));
}

class SmallControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    owner.CreateWnd(nullptr, RECT{0, 0, 300, 200}, 0, true);
  }
  // The tests install hook lambdas that capture locals by reference, so the hooks must be reset
  // before those locals go away.
  void TearDown() override { platform::ui::ResetServices(); }
  CWnd owner;
};

// The opener records each target and returns `succeed`. While it returns false, the click shows
// one error box and the link stays unvisited, and the empty temporary desktop offers no HTML
// application to fall back on; once it returns true, the second click marks the link visited.
TEST_F(SmallControlsTest, HyperlinkOpensTargetOrReportsError) {
  TemporaryDesktop desktop;  // no HTML application to fall back on
  std::vector<std::string> opened, boxes;
  bool succeed = false;
  platform::ui::Services().openUrl = [&](const std::string& t) { opened.push_back(t); return succeed; };
  platform::ui::Services().messageBox = [&](HWND, const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  };
  CHyperLink link;
  link.SetURL("mailto:support@example.org");
  link.CreateWnd(&owner, RECT{10, 10, 200, 30}, 1);
  EXPECT_EQ(link.GetWindowText(), "mailto:support@example.org");  // an empty text shows the target
  // Changing the shown text later leaves the URL alone: both clicks open the mailto target.
  link.SetText("写信给我们");
  Click(link.Widget(), {3, 3});
  ASSERT_EQ(boxes.size(), 1u);
  // rfind from position 0 checks that the box text begins with the prefix.
  EXPECT_EQ(boxes[0].rfind("Unable to open hyperlink:\n\n", 0), 0u);
  EXPECT_FALSE(link.IsVisited());
  succeed = true;
  Click(link.Widget(), {3, 3});
  EXPECT_TRUE(link.IsVisited());
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto:support@example.org", "mailto:support@example.org"}));
}

// With right alignment the right edge stays put as the width grows to fit the longer text.
TEST_F(SmallControlsTest, LabelWithRightStyleKeepsRightEdge) {
  CAutoSizeLabel label;
  label.SetAlignment(TextAlign::Right);
  label.CreateWnd(&owner, RECT{10, 10, 200, 30}, 2);
  label.SetText("3.0.0.1");
  const int right = label.Widget()->geometry().right();
  label.SetText("3.0.0.1 更长的版本文字");
  EXPECT_EQ(label.Widget()->geometry().right(), right);
  EXPECT_GT(label.Widget()->width(), 60);
}

TEST_F(SmallControlsTest, TemplateStaticsFitByTheirOwnStyle) {
  // Each static of the template brings its alignment; no SetAlignment call is made.
  constexpr int kRight = 10, kCentre = 11, kLink = 12, kLeft = 13;
  CDialog page(DialogTemplate{900, "", 200, 100,
                              {{ControlKind::RightText, kRight, "1.0", 10, 10, 120, 10},
                               {ControlKind::CenterText, kCentre, "中", 10, 30, 120, 10},
                               {ControlKind::RightText, kLink, "http://a.example", 10, 50, 120, 10},
                               {ControlKind::Text, kLeft, "左", 10, 70, 120, 10}}});
  CAutoSizeLabel right, centre, left;
  CHyperLink link;
  page.BindControl(kRight, right);
  page.BindControl(kCentre, centre);
  page.BindControl(kLink, link);
  page.BindControl(kLeft, left);
  ASSERT_TRUE(page.Create(&owner));
  // The template's placement converted to pixels, the edge each control has to keep.
  const RECT placed = DialogUnitsToPixels(10, 10, 120, 10);
  // The hyperlink binds to a CAutoSizeLabel reference, while each lambda calls SetText on the
  // concrete object.
  struct Case {
    const char* name;
    CAutoSizeLabel& label;
    std::function<void(const std::string&)> setText;
  };
  const Case cases[] = {
      {"right label", right, [&](const std::string& t) { right.SetText(t); }},
      {"centred label", centre, [&](const std::string& t) { centre.SetText(t); }},
      {"right hyperlink", link, [&](const std::string& t) { link.SetText(t); }},
      {"left label", left, [&](const std::string& t) { left.SetText(t); }},
  };
  // For each control a longer text must widen it and a one-character text narrow it. The centred
  // label compares left + right sums (no halving) within 2 pixels and grows on both sides; the
  // left label keeps the template's left edge; the two right-aligned controls keep its right edge.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* w = c.label.Widget();
    const QRect before = w->geometry();
    c.setText("一段更长的文字 with more words");
    const QRect longer = w->geometry();
    EXPECT_GT(longer.width(), before.width());
    c.setText("x");
    const QRect shorter = w->geometry();
    EXPECT_LT(shorter.width(), longer.width());
    if (&c.label == &centre) {
      EXPECT_LE(std::abs((longer.left() + longer.right()) - (before.left() + before.right())), 2);
      EXPECT_LE(std::abs((shorter.left() + shorter.right()) - (before.left() + before.right())), 2);
      EXPECT_LT(longer.left(), before.left());  // grown on both sides
    } else if (&c.label == &left) {
      EXPECT_EQ(longer.left(), placed.left);
      EXPECT_EQ(shorter.left(), placed.left);
    } else {
      // QRect::right() is one less than left + width, so adding 1 matches the RECT's exclusive
      // right.
      EXPECT_EQ(longer.right() + 1, placed.right);  // the right edge stays where the template put it
      EXPECT_EQ(shorter.right() + 1, placed.right);
    }
  }
}

// The outer pixels are black, the fill inside is (231,235,222), and counting dark pixels in the
// text area shows that text was drawn without relying on exact glyph shapes.
TEST_F(SmallControlsTest, CaptionBarFrameFillAndText) {
  CCaptionStatic caption;
  caption.CreateWnd(&owner, RECT{0, 0, 150, 20}, 3);
  caption.SetCaptionFont("宋体", 14, 700);
  caption.SetText("常规");
  const QImage shot = caption.Widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(0, 0, 0));
  EXPECT_EQ(shot.pixelColor(149, 10), QColor(0, 0, 0));
  EXPECT_EQ(shot.pixelColor(140, 10), QColor(231, 235, 222));
  int dark = 0;
  for (int x = 5; x < 40; ++x)
    for (int y = 2; y < 18; ++y) dark += shot.pixelColor(x, y).lightness() < 100;
  EXPECT_GT(dark, 10);  // the text was drawn
}

// The chooser hook records the colour it is offered and answers a new one. Before the click the
// swatch shows green, and that green is the colour offered; afterwards both GetColor and the
// painted fill follow the hook's answer.
TEST_F(SmallControlsTest, ColourFieldOpensChooserAndShowsChoice) {
  COLORREF offered = 0;
  platform::ui::Services().pickColour = [&](HWND, COLORREF initial) -> std::optional<COLORREF> {
    offered = initial;
    return RGB(10, 20, 200);
  };
  CColorSwatchButton swatch;
  swatch.Create("", &owner, RECT{0, 0, 40, 20}, 4);
  const QImage first = swatch.Widget()->grab().toImage();
  EXPECT_EQ(first.pixelColor(20, 10), QColor(0, 255, 0));
  // The etched edge's outer line stays; the colour fills everything 1 pixel in.
  EXPECT_EQ(first.pixelColor(0, 10), QColor(128, 128, 128));
  EXPECT_EQ(first.pixelColor(1, 10), QColor(0, 255, 0));
  EXPECT_EQ(first.pixelColor(38, 10), QColor(0, 255, 0));
  Click(swatch.Widget(), {20, 10});
  EXPECT_EQ(offered, RGB(0, 255, 0));
  EXPECT_EQ(swatch.GetColor(), RGB(10, 20, 200));
  EXPECT_EQ(swatch.Widget()->grab().toImage().pixelColor(20, 10), QColor(10, 20, 200));
}

// A parent whose left half is one colour and right half another.
class TwoToneParent : public CWnd {
 public:
  // Splits the client area at half its width; the left colour is a field, so the test can change
  // it after the button has copied it.
  void OnPaint(CDC& dc) override {
    RECT rc;
    GetClientRect(&rc);
    dc.FillSolidRect(RECT{0, 0, rc.right / 2, rc.bottom}, left);
    dc.FillSolidRect(RECT{rc.right / 2, 0, rc.right, rc.bottom}, RGB(0, 0, 160));
  }
  COLORREF left = RGB(200, 40, 40);
};

// The button spans x 80..120 of a 200-wide parent and so straddles the split at 100: its pixel 5
// shows parent x 85 and its pixel 35 shows parent x 115. The copy is made once, so after the
// parent changes the button keeps the old copy until SetCopyParentBackground(true) is called
// again; false returns to the colour set at index 0.
TEST(HoverIconButton, CopiesParentPixelsOnceAsBackground) {
  platform::ui::EnsureApplication();
  TwoToneParent parent;
  parent.CreateWnd(nullptr, RECT{0, 0, 200, 100}, 0, true);
  CHoverIconButton button;
  button.Create("", &parent, RECT{80, 10, 120, 40}, 7);  // straddles the two halves
  button.SetColour(0, RGB(1, 2, 3));
  QImage plain = button.Widget()->grab().toImage();
  EXPECT_EQ(plain.pixelColor(5, 15), QColor(1, 2, 3));
  button.SetCopyParentBackground(true);
  QImage copied = button.Widget()->grab().toImage();
  EXPECT_EQ(copied.pixelColor(5, 15), QColor(200, 40, 40));  // parent x 85
  EXPECT_EQ(copied.pixelColor(35, 15), QColor(0, 0, 160));   // parent x 115
  parent.left = RGB(0, 150, 0);
  parent.Invalidate();
  EXPECT_EQ(button.Widget()->grab().toImage().pixelColor(5, 15), QColor(200, 40, 40));  // the first copy stays
  button.SetCopyParentBackground(true);  // set again: copied anew
  EXPECT_EQ(button.Widget()->grab().toImage().pixelColor(5, 15), QColor(0, 150, 0));
  button.SetCopyParentBackground(false);
  EXPECT_EQ(button.Widget()->grab().toImage().pixelColor(5, 15), QColor(1, 2, 3));
}

// A transparent 16x16 image with an opaque 8x8 square at 4..11, so that pixels inside and outside
// the shape can be told apart.
QIcon SquareIcon(QColor colour) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) image.setPixelColor(x, y, colour);
  return QIcon(QPixmap::fromImage(image));
}

// Disabled, the square is drawn in the shadow colour with a highlight one pixel down and to the
// right, which (24,19), just past the square's corner, shows; pixels outside the shape show the
// face colour.
TEST(HoverIconButton, DisabledDrawsTheIconEmbossed) {
  platform::ui::EnsureApplication();
  CWnd parent;
  parent.CreateWnd(nullptr, RECT{0, 0, 100, 60}, 0, true);
  CHoverIconButton button;
  button.Create("", &parent, RECT{0, 0, 40, 30}, 8);
  button.SetIcons(SquareIcon(QColor(150, 0, 0)), QIcon(), 16);
  // Centred: the icon at (12, 7), its square at 16..23 x 11..18.
  EXPECT_EQ(button.Widget()->grab().toImage().pixelColor(20, 15), QColor(150, 0, 0));
  button.EnableWindow(false);
  const QImage shot = button.Widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(20, 15), platform::ui::ToQColor(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(shot.pixelColor(24, 19), platform::ui::ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));  // down-right edge
  EXPECT_EQ(shot.pixelColor(14, 9), platform::ui::ToQColor(GetSysColor(COLOR_BTNFACE)));  // outside the shape
}

// Hovering takes the capture. When another window takes the capture, the button keeps its hover
// and shows the index 2 colour; only the focus-out clears the hover and brings back the index 0
// colour.
TEST(HoverIconButton, LosingCaptureKeepsHoverLosingFocusClearsIt) {
  platform::ui::EnsureApplication();
  CWnd parent;
  parent.CreateWnd(nullptr, RECT{0, 0, 200, 100}, 0, true);
  QApplication::setActiveWindow(parent.Widget());
  ASSERT_TRUE(CWnd::HasActiveWindow());
  CWnd other;
  other.CreateWnd(&parent, RECT{150, 0, 200, 50}, 9);
  CHoverIconButton button;
  button.Create("", &parent, RECT{10, 10, 50, 40}, 7);
  button.SetColour(0, RGB(10, 10, 10));
  button.SetColour(2, RGB(0, 200, 0));
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(button.Widget()->mapToGlobal(QPoint(5, 5))), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(button.Widget(), &move);
  ASSERT_TRUE(button.IsHovering());
  ASSERT_EQ(CWnd::GetCapture(), &button);
  other.SetCapture();  // somebody else takes the capture
  EXPECT_EQ(CWnd::GetCapture(), &other);
  EXPECT_TRUE(button.IsHovering());
  EXPECT_EQ(button.Widget()->grab().toImage().pixelColor(20, 20), QColor(0, 200, 0));
  CWnd::ReleaseCapture();
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(button.Widget(), &out);
  EXPECT_FALSE(button.IsHovering());
  EXPECT_EQ(button.Widget()->grab().toImage().pixelColor(20, 20), QColor(10, 10, 10));
}

// An 8-bit 24x18 picture in red, with its bottom-left pixel set to the magenta table entry. The
// plain string operations are refused with -1 and leave the count alone. AddItem with an
// unregistered id still inserts, InsertItem(-1) appends, and an index past the count is refused.
// The last flag given to DrawListItem switches the background drawn to the right of the picture
// between white and (192,192,192).
TEST_F(SmallControlsTest, PictureListRefusesPlainTextsAndSizesItems) {
  QImage picture(24, 18, QImage::Format_Indexed8);
  picture.setColorTable({qRgb(255, 0, 255), qRgb(200, 0, 0)});
  picture.fill(1);
  picture.setPixel(0, 17, 0);
  platform::ui::RegisterBitmapResource(8101, picture);
  CBitmapComboBox box;
  box.Create(&owner, RECT{0, 0, 200, 30}, 5);
  EXPECT_EQ(box.AddString("文字"), -1);
  EXPECT_EQ(box.GetCount(), 0);
  EXPECT_EQ(box.AddItem(8101, "红色"), 0);
  EXPECT_EQ(box.AddItem(999999, "无图"), 1);  // missing bitmap: inserted, size unchanged
  EXPECT_EQ(box.InsertItem(-1, 8101, "末尾"), 2);  // -1 adds at the end, as a combo box does
  EXPECT_EQ(box.InsertItem(9, 8101, "越界"), -1);
  EXPECT_EQ(box.GetCount(), 3);
  EXPECT_EQ(box.Combo()->itemText(2).toStdString(), "末尾");
  EXPECT_EQ(box.InsertString(0, "文字"), -1);
  EXPECT_EQ(box.DeleteString(0), -1);  // the plain string operations are all refused
  EXPECT_EQ(box.GetCount(), 3);
  EXPECT_EQ(box.ItemHeight(), 24);
  QImage item(200, 24, QImage::Format_RGB32);
  {
    // The braces end the CDC's lifetime before the image's pixels are read.
    CDC dc(&item);
    box.DrawListItem(dc, 0, RECT{0, 0, 200, 24}, false, false, true);
  }
  EXPECT_EQ(item.pixelColor(10, 12), QColor(200, 0, 0));
  EXPECT_EQ(item.pixelColor(150, 2), QColor(255, 255, 255));
  {
    CDC dc(&item);
    box.DrawListItem(dc, 0, RECT{0, 0, 200, 24}, false, false, false);
  }
  EXPECT_EQ(item.pixelColor(150, 2), QColor(192, 192, 192));
}

// A picture list taken over from a dialog template draws its pictures in the drop-down list
// and in the closed box's face.
TEST_F(SmallControlsTest, PictureListFromATemplateShowsItsPictures) {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(QColor(200, 0, 0));
  picture.setPixelColor(0, 15, QColor(255, 0, 255));  // the transparent key
  platform::ui::RegisterBitmapResource(8102, picture);
  // A bare QComboBox is made as a child of the owner, and Attach takes it over with id 6; the face
  // and the list delegate must both show the picture afterwards.
  auto* made = new QComboBox(owner.Widget());  // as the template makes it
  made->setGeometry(0, 40, 200, 26);
  made->show();
  CBitmapComboBox box;
  box.Attach(made, 6);
  ASSERT_EQ(box.AddItem(8102, "红色"), 0);
  box.SetCurSel(0);
  // Counts exact-red pixels in the left half of the closed box's face.
  const QImage face = made->grab().toImage();
  int red = 0;
  for (int y = 0; y < face.height(); ++y)
    for (int x = 0; x < face.width() / 2; ++x) red += face.pixelColor(x, y) == QColor(200, 0, 0);
  EXPECT_GT(red, 100);  // the 16 x 16 picture, not only the text
  // A default style option is enough: the delegate's size hint for item 0 must equal the box's
  // item height.
  QStyleOptionViewItem option;
  EXPECT_EQ(made->view()->itemDelegate()->sizeHint(option, made->model()->index(0, 0)).height(), box.ItemHeight());
}

// The owner is activated and focused first, and a focus widget is asserted before the tip is made.
// Show returns false and stays hidden when the text fits the 300-wide cell; it returns true, shows
// the tip and takes the capture when the text overflows the 40-wide cell.
TEST_F(SmallControlsTest, TitleTipOnlyForTruncatedCells) {
  owner.Widget()->setFocus();
  owner.Widget()->activateWindow();
  QApplication::setActiveWindow(owner.Widget());
  owner.Widget()->setFocusPolicy(Qt::StrongFocus);
  owner.Widget()->setFocus();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  TitleTipEx tip;
  ASSERT_TRUE(tip.Create(&owner));
  EXPECT_FALSE(tip.Show(RECT{0, 0, 300, 18}, "短", 0));
  EXPECT_FALSE(tip.IsShown());
  EXPECT_TRUE(tip.Show(RECT{0, 0, 40, 18}, "一段很长很长的单元格文字", 0));
  EXPECT_TRUE(tip.IsShown());
  EXPECT_EQ(CWnd::GetCapture(), &tip);
  tip.Hide();
  EXPECT_FALSE(tip.IsShown());
}

// Scans the pixels inside the 1-pixel border for anything that is neither the ground nor the frame
// colour, and records the topmost and leftmost ink; in a 48-high cell the text must start near the
// top rather than be centred.
TEST_F(SmallControlsTest, TitleTipDrawsTextAtItsTopLeft) {
  QApplication::setActiveWindow(owner.Widget());
  owner.Widget()->setFocusPolicy(Qt::StrongFocus);
  owner.Widget()->setFocus();
  TitleTipEx tip;
  ASSERT_TRUE(tip.Create(&owner));
  ASSERT_TRUE(tip.Show(RECT{0, 0, 30, 48}, "一段很长的单元格文字", 0));
  const QImage shot = tip.Widget()->grab().toImage();
  tip.Hide();
  const QColor ground = platform::ui::ToQColor(GetSysColor(COLOR_INFOBK));
  const QColor frame = platform::ui::ToQColor(GetSysColor(COLOR_WINDOWTEXT));
  int top = -1, left = -1;
  for (int y = 1; y < shot.height() - 1; ++y)
    for (int x = 1; x < shot.width() - 1; ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c == ground || c == frame) continue;
      if (top < 0) top = y;
      if (left < 0 || x < left) left = x;
    }
  ASSERT_GE(top, 0) << "no text drawn";
  const int lineHeight = QFontMetrics(tip.Widget()->font()).height();
  // Drawn from the top inside the border: the ink starts within the first third of a line,
  // far above where a vertically centred line (top at (48 - height) / 2) would start.
  EXPECT_LE(top, 1 + lineHeight / 3);
  EXPECT_LT(top, (48 - lineHeight) / 2);
  EXPECT_LE(left, 3);
}

// The tip's parent: records the input messages it is given.
class InputRecorder : public CWnd {
 public:
  // Records only the mouse messages WM_MOUSEMOVE..WM_MBUTTONDBLCLK and the key messages
  // WM_KEYDOWN..WM_SYSKEYUP, then passes every message on so the window still behaves normally.
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if ((m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || (m >= WM_KEYDOWN && m <= WM_SYSKEYUP))
      got.push_back({m, w, l});
    return CWnd::WindowProc(m, w, l);
  }
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Message> got;
};

// Processes events for 30 ms, so the messages the tip posts to its parent arrive before the checks
// run.
void PumpPosted() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 30) QCoreApplication::processEvents();
}

// Each case shows the tip over the cell and moves within its text. It then sends one input and
// expects the tip hidden, the capture released and exactly one message at the list with the
// expected wParam and lParam.
TEST(TitleTip, ForwardsEveryMouseAndKeyInputAndHides) {
  platform::ui::EnsureApplication();
  InputRecorder list;
  list.CreateWnd(nullptr, RECT{0, 0, 300, 200}, 0, true);
  list.Widget()->setFocusPolicy(Qt::StrongFocus);
  QApplication::setActiveWindow(list.Widget());
  list.Widget()->setFocus();
  TitleTipEx tip;
  ASSERT_TRUE(tip.Create(&list));
  const RECT cell{20, 40, 60, 58};
  // (25,49) lies inside the cell 20..60 x 40..58, so the shown tip covers it.
  const QPoint overTip(25, 49);  // a list client point under the tip
  // Builds each event from a list point mapped through global coordinates into the tip, so a
  // forwarded lParam must come back as the list point. Releases and moves report no buttons held;
  // presses and double clicks report their button.
  auto mouse = [&](QEvent::Type type, Qt::MouseButton button, QPoint listPoint, Qt::KeyboardModifiers mods = {}) {
    const QPoint global = list.Widget()->mapToGlobal(listPoint);
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(tip.Widget()->mapFromGlobal(global)), QPointF(global), button, held, mods);
    QApplication::sendEvent(tip.Widget(), &e);
  };
  auto key = [&](QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent e(type, qtKey, mods);
    QApplication::sendEvent(list.Widget(), &e);  // keys go to the focused list, the tip sees them first
  };
  struct Case {
    const char* name;
    std::function<void()> input;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // The key lParams follow the Win32 layout: a repeat count of 1 in the low word, bit 29 set while
  // Alt is held, and bits 30 and 31 set on key up. Mouse wParams carry the MK_ flags of the held
  // button and of Shift.
  const std::vector<Case> cases{
      {"move out of the text", [&] { mouse(QEvent::MouseMove, Qt::NoButton, {150, 120}); }, WM_MOUSEMOVE, 0,
       MAKELONG(150, 120)},
      {"left press", [&] { mouse(QEvent::MouseButtonPress, Qt::LeftButton, overTip); }, WM_LBUTTONDOWN, MK_LBUTTON,
       MAKELONG(25, 49)},
      {"left release", [&] { mouse(QEvent::MouseButtonRelease, Qt::LeftButton, overTip); }, WM_LBUTTONUP, 0,
       MAKELONG(25, 49)},
      {"right press with shift",
       [&] { mouse(QEvent::MouseButtonPress, Qt::RightButton, overTip, Qt::ShiftModifier); }, WM_RBUTTONDOWN,
       MK_RBUTTON | MK_SHIFT, MAKELONG(25, 49)},
      {"right release", [&] { mouse(QEvent::MouseButtonRelease, Qt::RightButton, overTip); }, WM_RBUTTONUP, 0,
       MAKELONG(25, 49)},
      {"right double click", [&] { mouse(QEvent::MouseButtonDblClick, Qt::RightButton, overTip); }, WM_RBUTTONDBLCLK,
       MK_RBUTTON, MAKELONG(25, 49)},
      {"left double click", [&] { mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, overTip); }, WM_LBUTTONDBLCLK,
       MK_LBUTTON, MAKELONG(25, 49)},
      {"middle press", [&] { mouse(QEvent::MouseButtonPress, Qt::MiddleButton, overTip); }, WM_MBUTTONDOWN,
       MK_MBUTTON, MAKELONG(25, 49)},
      {"middle release", [&] { mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, overTip); }, WM_MBUTTONUP, 0,
       MAKELONG(25, 49)},
      {"key down", [&] { key(QEvent::KeyPress, Qt::Key_Down); }, WM_KEYDOWN, VK_DOWN, 1},
      {"key up", [&] { key(QEvent::KeyRelease, Qt::Key_F5); }, WM_KEYUP, VK_F1 + 4, 0xC0000001},
      {"alt key", [&] { key(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier); }, WM_SYSKEYDOWN, 'X', 0x20000001},
      {"alt release", [&] { key(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier); }, WM_SYSKEYUP, VK_MENU,
       0xE0000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.got.clear();
    ASSERT_TRUE(tip.Show(cell, "一段很长很长的单元格文字", 0));
    mouse(QEvent::MouseMove, Qt::NoButton, {24, 45});  // inside the text: the tip stays
    EXPECT_TRUE(tip.IsShown());
    c.input();
    EXPECT_FALSE(tip.IsShown());
    EXPECT_NE(CWnd::GetCapture(), &tip);
    // Forwarded input is posted, so events are pumped before the recorder is checked.
    PumpPosted();
    ASSERT_EQ(list.got.size(), 1u);
    EXPECT_EQ(list.got[0].message, c.message);
    EXPECT_EQ(list.got[0].wParam, c.wParam);
    // Only the low 32 bits are compared, so a sign-extended LPARAM still matches values such as
    // 0xC0000001.
    EXPECT_EQ(static_cast<DWORD>(list.got[0].lParam), static_cast<DWORD>(c.lParam));
  }
  // A click on the tip: the press hides it, and the release that Qt still delivers to the
  // hidden tip reaches the window under the pointer as well.
  list.got.clear();
  ASSERT_TRUE(tip.Show(cell, "一段很长很长的单元格文字", 0));
  mouse(QEvent::MouseButtonPress, Qt::LeftButton, overTip);
  EXPECT_FALSE(tip.IsShown());
  mouse(QEvent::MouseButtonRelease, Qt::LeftButton, overTip);
  PumpPosted();
  // Two messages arrive: the press that hid the tip, and the release delivered to the hidden tip,
  // forwarded with the same list point.
  ASSERT_EQ(list.got.size(), 2u);
  EXPECT_EQ(list.got[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(list.got[1].message, WM_LBUTTONUP);
  EXPECT_EQ(static_cast<DWORD>(list.got[1].lParam), MAKELONG(25, 49));

  // Hidden, the tip lets input pass untouched.
  list.got.clear();
  // Neither the key sent to the list nor the release sent to the hidden tip becomes a recorded
  // message.
  key(QEvent::KeyPress, Qt::Key_Up);
  mouse(QEvent::MouseButtonRelease, Qt::LeftButton, overTip);
  PumpPosted();
  EXPECT_TRUE(list.got.empty());
}

// Splits the Exec line into words, honouring double quotes and the backslash escapes inside them.
// It keeps the words before the placeholder (%u, %U, %f or %1 here), keeping text glued before the
// placeholder as a word of its own, drops %c and %k, and turns %% into %. It discards everything
// after the placeholder and appends the target as the last word. With no placeholder the target is
// simply appended; a line that is empty or only a placeholder gives no command.
TEST(DesktopOpenCommand, CutAtThePlaceholderAndAppendTheTarget) {
  using V = std::vector<std::string>;
  // The target contains a space, '&' and '$(id)', so passing it as a single unchanged word shows
  // no shell ever reinterprets it.
  const std::string t = "http://example.org/a b?x=1&y=$(id)";
  struct Case {
    const char* exec;
    V argv;
  } cases[] = {
      {"browser %u", V{"browser", t}},
      {"\"/opt/web browser/run\" --new-window \"%U\" --after", V{"/opt/web browser/run", "--new-window", t}},
      {"browser -remote %f %i --class", V{"browser", "-remote", t}},
      {"browser --url=%u", V{"browser", "--url=", t}},
      {"browser", V{"browser", t}},
      {"browser --name %c %k -a 100%% %u", V{"browser", "--name", "-a", "100%", t}},
      {"\"say \\\"hi\\\" \\$HOME \\\\ \\`x\\`\" %1", V{"say \"hi\" $HOME \\ `x`", t}},
      {"%u", V{}},
      {"", V{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec);
    EXPECT_EQ(toolkit::OpenCommandWithTarget(c.exec, t), c.argv);
  }
}

TEST(HyperlinkFallback, HtmlOpenCommandStartsWithTheTarget) {
  platform::ui::EnsureApplication();
  TemporaryDesktop desktop;
  std::vector<std::string> boxes;
  platform::ui::Services().openUrl = [](const std::string&) { return false; };
  platform::ui::Services().messageBox = [&](HWND, const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  };
  CWnd owner;
  owner.CreateWnd(nullptr, RECT{0, 0, 300, 100}, 0, true);
  CHyperLink link;
  link.SetURL("mailto:support@example.org?subject=a b;c");
  link.CreateWnd(&owner, RECT{10, 10, 200, 30}, 1);

  // No HTML application: the opener's failure stands.
  Click(link.Widget(), {3, 3});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::string(toolkit::kHyperlinkErrorPrefix) + toolkit::HyperlinkErrorText(31));

  // A default HTML application whose program is missing: not found.
  desktop.Write("config/mimeapps.list", "[Default Applications]\ntext/html=web.desktop;\n");
  desktop.Write("data/applications/web.desktop",
                "[Desktop Entry]\nType=Application\nName=Web\nExec=/nonexistent/browser %u\n");
  Click(link.Widget(), {3, 3});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], std::string(toolkit::kHyperlinkErrorPrefix) + toolkit::HyperlinkErrorText(2));
  EXPECT_FALSE(link.IsVisited());

  // A working one: started with the words before its placeholder and the target as one word.
  const auto script = desktop.Root() / "web browser.sh";
  const auto out = desktop.Root() / "args.txt";
  // The script appends each argument on its own line to a .part file and then renames it, so
  // args.txt appears complete in one step; the loop below waits up to 5 s for it because the
  // program runs on its own.
  desktop.Write("web browser.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + out.string() +
                                      ".part\"; done\nmv \"" + out.string() + ".part\" \"" + out.string() + "\"\n");
  // owner_all makes the script executable; its name contains a space, which checks that the quoted
  // Exec path is kept as one word.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  desktop.Write("data/applications/web.desktop",
                "[Desktop Entry]\nType=Application\nName=Web\nExec=\"" + script.string() +
                    "\" --new-window \"%u\" --ignored\n");
  Click(link.Widget(), {3, 3});
  // No new box appears: the fallback's success replaces the opener's failure and marks the link
  // visited.
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(link.IsVisited());
  QElapsedTimer t;
  t.start();
  while (!std::filesystem::exists(out) && t.elapsed() < 5000) QThread::msleep(10);
  std::ifstream in(out);
  const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "--new-window\nmailto:support@example.org?subject=a b;c\n");
  // This test has no fixture TearDown, so the hooks it installed are reset here.
  platform::ui::ResetServices();
}

}  // namespace
