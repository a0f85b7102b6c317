/*
 * Checks the skinned slider's channel and selection rectangle helpers as plain functions. It then
 * paints a slider built from solid-colour bitmaps and probes its pixels to confirm that the thumb,
 * selection and channel images follow the position, the press and the enabled state.
 */
#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "test_images.h"
#include "toolkit/ui/skin_slider.h"

namespace {

TEST(SkinSliderLogic, ChannelAdjustments) {
  // Range not 0..0: top+1, bottom-1 first; then by shape; then left, top, right outwards.
  EXPECT_EQ(toolkit::SkinChannelRect(RECT{8, 10, 108, 14}, 0, 100, false), (RECT{7, 11, 109, 12}));
  // With the range 0..0 the first step is skipped, so only the later adjustments change the rect.
  EXPECT_EQ(toolkit::SkinChannelRect(RECT{8, 10, 108, 14}, 0, 0, false), (RECT{7, 10, 109, 13}));
  // The tall rect passed with true comes back unchanged.
  EXPECT_EQ(toolkit::SkinChannelRect(RECT{10, 8, 14, 108}, 0, 100, true), (RECT{10, 8, 14, 108}));
}

// Range values map onto the rect's length: 50..150 of 0..200 on 100 pixels covers roughly 26..74,
// and the other axis narrows to 2..4 of 6. A selection with equal ends, or a range with equal
// ends, gives an empty RECT.
TEST(SkinSliderLogic, SelectionAlongTheAxis) {
  const RECT h{0, 0, 100, 6};
  EXPECT_EQ(toolkit::SkinSelectionRect(h, 0, 200, 50, 150, false), (RECT{26, 2, 74, 4}));
  const RECT v{0, 0, 6, 100};
  EXPECT_EQ(toolkit::SkinSelectionRect(v, 0, 100, 10, 30, true), (RECT{2, 12, 4, 29}));
  EXPECT_EQ(toolkit::SkinSelectionRect(h, 0, 100, 30, 30, false), (RECT{}));
  EXPECT_EQ(toolkit::SkinSelectionRect(h, 5, 5, 0, 3, false), (RECT{}));
}

// Release events report no buttons held; every other event reports the left button held.
void Mouse(QWidget* w, QEvent::Type type, QPoint p) {
  QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Thumb, selection and channel are probed at fixed pixels. Pressing at x 58 switches to the
// pressed thumb image, and disabling the slider switches both the thumb and the channel to their
// disabled images.
TEST(SkinSlider, DrawsBitmapsByStateAndSelection) {
  platform::ui::EnsureApplication();
  CWnd owner;
  owner.CreateWnd(nullptr, RECT{0, 0, 200, 60}, 0, true);
  CSkinSlider slider;
  slider.Create(&owner, RECT{0, 0, 116, 24}, 9);
  slider.SetBitmap(CSkinSlider::kChannel, SolidBitmap(120, 8, QColor(40, 40, 40)));
  slider.SetBitmap(CSkinSlider::kChannelSelection, SolidBitmap(120, 8, QColor(0, 200, 0)));
  slider.SetBitmap(CSkinSlider::kChannelDisabled, SolidBitmap(120, 8, QColor(90, 90, 90)));
  slider.SetBitmap(CSkinSlider::kThumb, SolidBitmap(10, 20, QColor(200, 0, 0)));
  slider.SetBitmap(CSkinSlider::kThumbPressed, SolidBitmap(10, 20, QColor(0, 0, 200)));
  slider.SetBitmap(CSkinSlider::kThumbDisabled, SolidBitmap(10, 20, QColor(120, 120, 120)));
  slider.SetRange(0, 100);
  slider.SetPos(50);
  slider.SetSelection(0, 30);
  QImage shot = slider.Widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(58, 5), QColor(200, 0, 0));    // thumb
  EXPECT_EQ(shot.pixelColor(20, 11), QColor(0, 200, 0));   // selection part
  EXPECT_EQ(shot.pixelColor(90, 11), QColor(40, 40, 40));  // channel
  Mouse(slider.Widget(), QEvent::MouseButtonPress, {58, 12});
  EXPECT_EQ(slider.Widget()->grab().toImage().pixelColor(58, 5), QColor(0, 0, 200));
  Mouse(slider.Widget(), QEvent::MouseButtonRelease, {58, 12});
  slider.EnableWindow(false);
  shot = slider.Widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(58, 5), QColor(120, 120, 120));
  EXPECT_EQ(shot.pixelColor(90, 11), QColor(90, 90, 90));
}

}  // namespace
