// An owner-drawn push button with an icon beside its text (the main dialog's Start and Browse).
#pragma once

#include <QIcon>
#include <QImage>

#include "platform/ui/button.h"

namespace vpsprite {

// Where an icon button's image and text go; pure arithmetic, so it is tested alone.
struct IconButtonLayout {
  POINT image{};
  RECT text{};
};

struct IconButtonMetrics {
  RECT client{};           // inside the default frame
  SIZE image{};            // 0 x 0: no image
  int textWidth = 0;       // 0: no text
  bool pressed = false;
  bool autoLayout = true;
  int margin = 4;
  int gap = 8;
  POINT fixedImage{};      // without auto layout
  POINT fixedText{};
};

IconButtonLayout LayOutIconButton(const IconButtonMetrics& m);
// The focus rectangle's inset: a quarter of the smaller side, at most 3 pixels.
int FocusInset(const RECT& rect);

class CIconButton : public CButton {
 public:
  // Loads the icon resource at width x height; false when there is no such icon.
  bool SetIcon(int iconId, int width, int height);
  void SetBitmaps(QImage normal, QImage disabled = QImage());
  bool HasImage() const { return !image_.isNull(); }

  void DrawItem(const DrawItemInfo& info) override;

 private:
  QImage image_;
  QImage disabledImage_;
  bool autoLayout_ = true;
  int margin_ = 4;
  int gap_ = 8;
  POINT fixedImage_{};
  POINT fixedText_{};
  bool cornerMark_ = false;
  COLORREF markColour_ = RGB(255, 0, 0);
};

}  // namespace vpsprite
