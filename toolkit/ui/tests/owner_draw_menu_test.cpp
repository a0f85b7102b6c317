/*
 * Tests for COwnerDrawMenu in two layers. The first layer checks the pure layout helpers (item
 * size, gradient strips, side-band source row and the colour table) against worked numbers. The
 * drawing layer registers a menu resource (a popup with a string, a separator, a checked item, a
 * grayed item and a nested popup) and a 16 x 16 picture: magenta background, green 8 x 8 square.
 * It renders single items into a QImage through CDC and samples pixels. The tracked-popup tests
 * use CMenu::SetTrackHook to grab the QMenu and return a chosen command. Menu colours are static,
 * so SetUp resets them.
 */
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <cstring>

#include <gtest/gtest.h>

#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "toolkit/ui/owner_draw_menu.h"

namespace {

TEST(MenuLogic, MeasureTable) {
  // Fields: sep, band width, text width and height, and whether the item is empty, followed by the
  // expected width and height.
  struct Case { bool sep; int band, textW, textH; bool empty; int w, h; };
  // A separator is always 1 x 10. A normal item is band + 16 + text + 6, plus 8 more unless empty;
  // for example 0 + 16 + 10 + 6 + 8 = 40. Height is 20 unless text + 2 exceeds it (19 gives 21, 17
  // gives 20).
  const Case cases[] = {
      {true, 30, 100, 16, false, 1, 10},
      {false, 0, 50, 16, false, 0 + 16 + 50 + 6 + 8, 20},
      {false, 20, 50, 16, true, 20 + 16 + 50 + 6, 20},
      {false, 0, 10, 19, false, 40, 21},
      {false, 0, 10, 17, false, 40, 20},
  };
  for (const Case& c : cases) {
    const auto size = toolkit::MeasureMenuItemSize(c.sep, c.band, c.textW, c.textH, c.empty);
    EXPECT_EQ(size.width, c.w);
    EXPECT_EQ(size.height, c.h);
  }
}

TEST(MenuLogic, GradientStripsFollowLargestComponentDifference) {
  // Equal colours produce no strips, so the selection is filled solid instead.
  EXPECT_TRUE(toolkit::GradientStrips(RECT{0, 0, 100, 10}, RGB(1, 2, 3), RGB(1, 2, 3)).empty());
  // The largest component difference is 8 (blue 0 to 8), giving 8 strips across the 100-pixel
  // width.
  const auto strips = toolkit::GradientStrips(RECT{10, 0, 110, 10}, RGB(0, 0, 0), RGB(0, 4, 8));
  ASSERT_EQ(strips.size(), 8u);
  EXPECT_EQ(strips[0].left, 10);
  EXPECT_EQ(strips[0].right, 22);  // 100 / 8 = 12.5, truncated
  EXPECT_EQ(strips[1].left, 22);
  // Strip edges come from left + i * 100 / 8 truncated, so the second strip ends at 10 + 25 = 35
  // rather than 22 + 12.
  EXPECT_EQ(strips[1].right, 35);
  EXPECT_EQ(strips[7].right, 110);
  EXPECT_EQ(strips[3].colour, RGB(0, 1, 3));  // 4*3/8 = 1, 8*3/8 = 3
}

TEST(MenuLogic, BandSourceRow) {
  EXPECT_EQ(toolkit::BandSourceY(0, 40, 0, 200, 100), 40);
  // With 1 as the first argument, the row is shifted up by 200 - 100 = 100, so 40 maps to -60 and
  // 150 maps to 50; with 0 it passes through unchanged.
  EXPECT_EQ(toolkit::BandSourceY(1, 40, 0, 200, 100), -60);   // above the bitmap's top
  EXPECT_EQ(toolkit::BandSourceY(1, 150, 0, 200, 100), 50);
}

TEST(MenuLogic, ColourIndexOutsideTableIsRefused) {
  const COLORREF before = COwnerDrawMenu::GetColor(10);
  // Indices 11 and -1 are refused and leave the readable entry 10 untouched.
  EXPECT_FALSE(COwnerDrawMenu::SetColor(11, RGB(1, 2, 3)));
  EXPECT_FALSE(COwnerDrawMenu::SetColor(-1, RGB(1, 2, 3)));
  EXPECT_EQ(COwnerDrawMenu::GetColor(10), before);
}

// --- drawing ---

constexpr int kMenu = 700;
constexpr UINT kOpen = 4001, kSave = 4002, kExit = 4003, kLoop = 4004;

class MenuDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    // The colour table is static and other tests change it, so each test starts from the defaults.
    COwnerDrawMenu::ResetColors();
    // Item positions inside the popup: 0 open, 1 separator, 2 checked loop, 3 grayed save, 4
    // nested popup.
    RegisterMenuResource(kMenu, {{MF_POPUP, 0, "文件", {
                                      {MF_STRING, kOpen, "打开\tCtrl+O"},
                                      {MF_SEPARATOR, 0, ""},
                                      {MF_STRING | MF_CHECKED, kLoop, "循环"},
                                      {MF_STRING | MF_GRAYED, kSave, "保存"},
                                      {MF_POPUP, 0, "更多", {{MF_STRING, kExit, "退出"}}},
                                  }}});
    // Index 0 (magenta) is the background; the 8 x 8 square at 4..11 uses index 1 (green).
    QImage picture(16, 16, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(255, 0, 255), qRgb(0, 160, 0)});
    picture.fill(0);
    for (int y = 4; y < 12; ++y)
      for (int x = 4; x < 12; ++x) picture.setPixel(x, y, 1);
    platform::ui::RegisterBitmapResource(7001, picture);
  }
  // Draws one item of the given position and state into a 20-pixel-high row. The image starts
  // black, so any pixel the item leaves unpainted stays black.
  QImage Draw(COwnerDrawMenu& menu, int position, UINT state, int width = 200) {
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    CDC dc(&image);
    MenuDrawInfo info;
    info.itemID = menu.GetMenuItemID(position);
    info.itemData = menu.GetItemData(position);
    info.itemState = state;
    info.rcItem = RECT{0, 0, width, 20};
    info.dc = &dc;
    menu.DrawItem(info);
    return image;
  }
};

TEST_F(MenuDrawTest, ConversionKeepsSeparatorsAndStates) {
  COwnerDrawMenu menu;
  const UINT ids[] = {kOpen};
  const int bitmaps[] = {7001};
  // The ids and bitmaps arrays pair up by index; the count of 1 gives only kOpen the 7001 picture.
  ASSERT_TRUE(menu.LoadMenu(kMenu, 0, nullptr, ids, bitmaps, 1));
  menu.ConvertToOwnerDraw();
  EXPECT_TRUE(menu.GetMenuState(1) & MF_SEPARATOR);
  EXPECT_TRUE(menu.GetMenuState(1) & MF_OWNERDRAW);
  EXPECT_TRUE(menu.GetMenuState(2) & MF_CHECKED);
  EXPECT_TRUE(menu.GetMenuState(3) & MF_GRAYED);
  EXPECT_EQ(menu.GetMenuItemID(0), kOpen);
  // The one child is the nested popup at position 4.
  EXPECT_EQ(menu.ChildCount(), 1);
  MenuMeasureInfo separator{0, menu.GetItemData(1), 0, 0};
  menu.MeasureItem(separator);
  // These match the separator row of MeasureTable.
  EXPECT_EQ(separator.itemWidth, 1u);
  EXPECT_EQ(separator.itemHeight, 10u);
}

TEST_F(MenuDrawTest, SeparatorDrawsTwoLines) {
  COwnerDrawMenu menu;
  menu.LoadMenu(kMenu, 0, nullptr, nullptr, nullptr, 0);
  menu.ConvertToOwnerDraw();
  const QImage shot = Draw(menu, 1, 0);
  // Row 4 is the shadow line and row 5 the highlight line; row 10 below them shows the menu
  // background.
  EXPECT_EQ(shot.pixelColor(50, 4), platform::ui::ToQColor(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(shot.pixelColor(50, 5), platform::ui::ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
  EXPECT_EQ(shot.pixelColor(50, 10), platform::ui::ToQColor(GetSysColor(COLOR_MENU)));
}

TEST_F(MenuDrawTest, SelectionIsSolidForEqualColoursAndGradientOtherwise) {
  COwnerDrawMenu menu;
  menu.LoadMenu(kMenu, 0, nullptr, nullptr, nullptr, 0);
  menu.ConvertToOwnerDraw();
  COwnerDrawMenu::SetGradientColors(RGB(0, 0, 200), RGB(0, 0, 200));
  QImage solid = Draw(menu, 0, ODS_SELECTED);
  EXPECT_EQ(solid.pixelColor(2, 1), QColor(0, 0, 200));
  EXPECT_EQ(solid.pixelColor(198, 1), QColor(0, 0, 200));
  COwnerDrawMenu::SetGradientColors(RGB(0, 0, 0), RGB(200, 100, 0));
  QImage gradient = Draw(menu, 0, ODS_SELECTED);
  // The left edge starts at the first colour, and red then climbs to about 200 at the right, near
  // 100 in the middle.
  EXPECT_EQ(gradient.pixelColor(0, 1), QColor(0, 0, 0));
  EXPECT_GT(gradient.pixelColor(199, 1).red(), 190);
  EXPECT_GT(gradient.pixelColor(100, 1).red(), 90);
  EXPECT_LT(gradient.pixelColor(100, 1).red(), 110);
}

TEST_F(MenuDrawTest, ImageIsTransparentWhenEnabledOpaqueWhenDisabled) {
  COwnerDrawMenu menu;
  const UINT ids[] = {kOpen, kSave};
  const int bitmaps[] = {7001, 7001};
  menu.LoadMenu(kMenu, 0, nullptr, ids, bitmaps, 2);
  menu.ConvertToOwnerDraw();
  // Image box 1..21, 20 x 20 frame centred at (11, 10); picture at 3..19 x 2..18.
  const QImage enabled = Draw(menu, 0, 0);
  // Picture pixel (8, 8) is in the green square, and (4, 3) maps to picture (1, 1) in the magenta
  // background.
  EXPECT_EQ(enabled.pixelColor(11, 10), QColor(0, 160, 0));
  // Enabled items draw magenta as transparent, so the menu colour shows through.
  EXPECT_EQ(enabled.pixelColor(4, 3), platform::ui::ToQColor(GetSysColor(COLOR_MENU)));
  // Position 3 is the grayed kSave, which also got the 7001 picture; disabled items keep the
  // magenta opaque.
  const QImage disabled = Draw(menu, 3, ODS_DISABLED | ODS_GRAYED);
  EXPECT_EQ(disabled.pixelColor(11, 10), QColor(0, 160, 0));
  EXPECT_EQ(disabled.pixelColor(4, 3), QColor(255, 0, 255));
}

TEST_F(MenuDrawTest, CheckMarkOnDitheredGround) {
  COwnerDrawMenu menu;
  menu.LoadMenu(kMenu, 0, nullptr, nullptr, nullptr, 0);
  menu.ConvertToOwnerDraw();
  const QImage shot = Draw(menu, 2, ODS_CHECKED);
  // Inside the sunken frame (box 1..21 shrunk by 3): alternate menu colour and white.
  const QColor a = shot.pixelColor(5, 4), b = shot.pixelColor(6, 4);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a == QColor(255, 255, 255) || b == QColor(255, 255, 255));
  EXPECT_EQ(shot.pixelColor(3, 2), platform::ui::ToQColor(GetSysColor(COLOR_BTNSHADOW)));  // frame
  bool tick = false;
  // The tick is found by looking for any black pixel inside the box.
  for (int y = 3; y < 18; ++y)
    for (int x = 4; x < 18; ++x) tick = tick || shot.pixelColor(x, y) == QColor(0, 0, 0);
  EXPECT_TRUE(tick);
}

TEST_F(MenuDrawTest, BandBottomAlignedFillsAboveWithTopLeftColour) {
  QImage bandImage(12, 30, QImage::Format_RGB32);
  bandImage.fill(qRgb(0, 0, 120));
  bandImage.setPixel(0, 0, qRgb(120, 0, 0));
  const CBitmap band(bandImage);
  COwnerDrawMenu menu;
  menu.LoadMenu(kMenu, 0, &band, nullptr, nullptr, 0);
  // SetSideBand(1) aligns the band's 30-pixel bitmap to the bottom of the stacked column.
  menu.SetSideBand(1);
  menu.ConvertToOwnerDraw();
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    CDC dc(&image);
    // Five 20-pixel rows stacked at tops 0 to 80 cover the whole 100-pixel column, so the band is
    // aligned across items.
    for (int top = 0; top < 100; top += 20) {
      MenuDrawInfo info{menu.GetMenuItemID(0), 0, RECT{0, top, 200, top + 20}, &dc, menu.GetItemData(0)};
      menu.DrawItem(info);
    }
  }
  // Rows 70..99 hold the bitmap; above that the band is filled with the bitmap's top-left colour,
  // which is red here.
  EXPECT_EQ(image.pixelColor(5, 10), QColor(120, 0, 0));  // above the bitmap
  EXPECT_EQ(image.pixelColor(5, 90), QColor(0, 0, 120));  // the bitmap at the bottom
  EXPECT_EQ(image.pixelColor(5, 71), QColor(0, 0, 120));
}

TEST_F(MenuDrawTest, SubMenusHaveNoBand) {
  QImage bandImage(12, 30, QImage::Format_RGB32);
  bandImage.fill(qRgb(0, 0, 120));
  const CBitmap band(bandImage);
  COwnerDrawMenu menu;
  menu.LoadMenu(kMenu, 0, &band, nullptr, nullptr, 0);
  menu.ConvertToOwnerDraw();
  CMenu* sub = menu.GetSubMenu(4)->object;
  ASSERT_NE(sub, nullptr);
  const HMENU subMenu = sub->GetSafeHmenu();
  MenuMeasureInfo inner{kExit, subMenu->items[0].itemData, 0, 0};
  sub->MeasureItem(inner);
  // A record with the same text and no band gives the width a band-less item should measure to.
  COwnerDrawMenu::ItemRecord plain;
  std::strcpy(plain.text, "退出");
  plain.length = static_cast<int>(std::strlen(plain.text));
  MenuMeasureInfo withoutBand{kExit, reinterpret_cast<std::uintptr_t>(&plain), 0, 0};
  COwnerDrawMenu::MeasureMenuItemText(withoutBand);
  EXPECT_EQ(inner.itemWidth, withoutBand.itemWidth);  // not widened by the parent's band
  QImage image(200, 20, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    CDC dc(&image);
    MenuDrawInfo info{kExit, 0, RECT{0, 0, 200, 20}, &dc, subMenu->items[0].itemData};
    sub->DrawItem(info);
  }
  EXPECT_EQ(image.pixelColor(5, 10), platform::ui::ToQColor(GetSysColor(COLOR_MENU)));  // no band strip
  // The parent still has its band.
  image.fill(Qt::black);
  {
    CDC dc(&image);
    MenuDrawInfo info{kOpen, 0, RECT{0, 0, 200, 20}, &dc, menu.GetItemData(0)};
    menu.DrawItem(info);
  }
  EXPECT_EQ(image.pixelColor(5, 10), QColor(0, 0, 120));
  const auto record = [](std::uintptr_t data) { return reinterpret_cast<const COwnerDrawMenu::ItemRecord*>(data); };
  EXPECT_EQ(record(menu.GetItemData(0))->bandWidth, 12);
  EXPECT_EQ(record(subMenu->items[0].itemData)->bandWidth, 0);
}

TEST_F(MenuDrawTest, TrackedSubMenuIsOwnerDrawnWithoutBand) {
  // A 300-pixel-high band is taller than either popup, so the top popup's left strip is band blue
  // at mid-height.
  QImage bandImage(12, 300, QImage::Format_RGB32);
  bandImage.fill(qRgb(0, 0, 120));
  const CBitmap band(bandImage);
  CWnd owner;
  owner.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
  COwnerDrawMenu menu;
  menu.LoadMenu(kMenu, 0, &band, nullptr, nullptr, 0);
  QImage top, sub;
  int labelWidth = 0;
  CMenu::SetTrackHook([&](QMenu& popup) -> UINT {
    popup.adjustSize();
    top = popup.grab().toImage();
    QMenu* child = popup.actions()[4]->menu();
    if (child) {
      child->adjustSize();
      sub = child->grab().toImage();
      labelWidth = QFontMetrics(child->font()).horizontalAdvance(QStringLiteral("退出"));
    }
    return 0;
  });
  // TrackPopupMenu converts the menu itself; unlike the other drawing tests, ConvertToOwnerDraw is
  // not called first.
  menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &owner);
  CMenu::SetTrackHook(nullptr);
  ASSERT_FALSE(top.isNull());
  ASSERT_FALSE(sub.isNull());
  const QColor menuColour = platform::ui::ToQColor(GetSysColor(COLOR_MENU));
  EXPECT_EQ(top.pixelColor(5, top.height() / 2), QColor(0, 0, 120));
  const int y = sub.height() / 2;
  EXPECT_NE(sub.pixelColor(5, y), QColor(0, 0, 120)) << sub.width() << "x" << sub.height();
  // Owner measured: image box and text indent (16 + 8) before the label, 20 pixels high.
  bool textBeforeIndent = false;
  // Only the first 20 columns are checked, all inside the 16 + 8 indent, so every pixel there must
  // be menu colour.
  for (int x = 0; x < 20; ++x) textBeforeIndent = textBeforeIndent || sub.pixelColor(x, y) != menuColour;
  EXPECT_FALSE(textBeforeIndent);
  // The label's area (from 16 + 8 to 16 before the right edge) holds the whole label.
  EXPECT_GE(sub.width() - (16 + 8) - 16, labelWidth);
}

TEST_F(MenuDrawTest, TrackedPopupDrawsOwnerItemsAndPostsChosenCommand) {
  class Owner : public CWnd {
   public:
    BOOL OnCommand(WPARAM w, LPARAM) override { got.push_back(LOWORD(w)); return TRUE; }
    std::vector<UINT> got;
  } owner;
  owner.CreateWnd(nullptr, RECT{0, 0, 10, 10}, 0, false);
  COwnerDrawMenu menu;
  const UINT ids[] = {kOpen};
  const int bitmaps[] = {7001};
  menu.LoadMenu(kMenu, 0, nullptr, ids, bitmaps, 1);
  // Equal colours make the selection solid blue, which the pixel scan below looks for.
  COwnerDrawMenu::SetGradientColors(RGB(0, 0, 200), RGB(0, 0, 200));
  bool separatorSelectable = true;
  QImage shot;
  CMenu::SetTrackHook([&](QMenu& popup) -> UINT {
    const auto actions = popup.actions();
    // The separator must come through as a QAction separator, which the test uses to show it
    // cannot be selected.
    separatorSelectable = !actions[1]->isSeparator();
    popup.setActiveAction(actions[0]);
    popup.adjustSize();
    shot = popup.grab().toImage();
    // Returning the first action's data stands for the user choosing kOpen.
    return actions[0]->data().toUInt();
  });
  menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &owner);
  CMenu::SetTrackHook(nullptr);
  EXPECT_FALSE(separatorSelectable);
  ASSERT_FALSE(shot.isNull());
  // The selected first item shows the selection colour right of its image box.
  bool selectionSeen = false, imageSeen = false;
  for (int y = 0; y < 30 && y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      selectionSeen = selectionSeen || shot.pixelColor(x, y) == QColor(0, 0, 200);
      imageSeen = imageSeen || shot.pixelColor(x, y) == QColor(0, 160, 0);
    }
  EXPECT_TRUE(selectionSeen);
  EXPECT_TRUE(imageSeen);
  QElapsedTimer t;
  t.start();
  while (owner.got.empty() && t.elapsed() < 1000) QCoreApplication::processEvents();
  EXPECT_EQ(owner.got, std::vector<UINT>{kOpen});
  // Restores the static gradient colours changed above so later tests are not affected.
  COwnerDrawMenu::ResetColors();
}

}  // namespace
