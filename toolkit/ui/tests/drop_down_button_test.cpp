/*
 * Tests that the drop-down arrow added to a push button sits at its right end and follows resizes.
 * It also checks that the arrow is drawn, and that clicking it clicks the button.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/window.h"
#include "toolkit/ui/drop_down_button.h"

namespace {

TEST(DropDownButton, ArrowPartSitsAtTheRightEndDrawsAnArrowAndPressesTheButton) {
  platform::ui::EnsureApplication();
  QPushButton button(QStringLiteral("选择光盘驱动器"));
  button.resize(140, 26);
  button.show();
  QWidget* arrow = toolkit::AddDropDownArrow(&button);
  ASSERT_NE(arrow, nullptr);
  // At 140x26 the arrow sits 2 pixels in from the right and from the top and bottom, so its height
  // is 26 - 4 = 22. Resizing to 110x24 moves it and gives height 20.
  EXPECT_EQ(arrow->geometry(), QRect(140 - toolkit::kDropDownArrowWidth - 2, 2, toolkit::kDropDownArrowWidth, 22));
  button.resize(110, 24);
  EXPECT_EQ(arrow->geometry(), QRect(110 - toolkit::kDropDownArrowWidth - 2, 2, toolkit::kDropDownArrowWidth, 20));

  // The arrow is drawn: dark pixels in the middle of the arrow part.
  const QImage image = button.grab().toImage();
  // The button face at (5,12) is the reference; pixels at least 60 lightness darker count as
  // arrow.
  const QColor face = image.pixelColor(5, 12);
  int dark = 0;
  for (int y = 8; y < 16; ++y)
    for (int x = arrow->x() + 4; x < arrow->x() + arrow->width() - 3; ++x)
      dark += image.pixelColor(x, y).lightness() < face.lightness() - 60 ? 1 : 0;
  EXPECT_GT(dark, 5);

  QSignalSpy clicked(&button, &QPushButton::clicked);
  QTest::mouseClick(&button, Qt::LeftButton, {}, arrow->geometry().center());
  EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
