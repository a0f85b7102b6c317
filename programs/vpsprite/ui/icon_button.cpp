/*
 * A button that paints itself: a frame when default or focused, the face and edge, an optional
 * corner mark, an image and text, and a dotted focus rectangle. Placement comes from
 * LayOutIconButton and FocusInset, which work only on plain numbers, so DrawItem simply collects
 * the metrics, asks for a layout and draws at the points returned.
 */
#include "programs/vpsprite/ui/icon_button.h"

#include <algorithm>

#include "platform/ui/gdi.h"
#include "platform/ui/resources.h"

namespace vpsprite {

// Auto layout centres the image vertically. With text, the image sits at the left margin; without
// text, it is centred horizontally. For example, width 100, margin 4, gap 8, a 16-pixel image and
// 40 pixels of text give used = 28 and spare = 32, so the text starts at left + 44.
IconButtonLayout LayOutIconButton(const IconButtonMetrics& m) {
  IconButtonLayout out;
  const RECT& r = m.client;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  const bool image = m.image.cx > 0 && m.image.cy > 0;
  const bool text = m.textWidth > 0;
  if (!m.autoLayout) {
    out.image = m.fixedImage;
    // In fixed layout the text runs from its fixed point to the client's bottom-right corner.
    out.text = RECT{m.fixedText.x, m.fixedText.y, r.right, r.bottom};
  } else {
    if (image) {
      out.image.x = text ? r.left + m.margin : r.left + (width - m.image.cx) / 2;
      out.image.y = r.top + (height - m.image.cy) / 2;
    }
    if (text && image) {
      const int used = m.margin + m.gap + m.image.cx;
      // spare is clamped at 0, so text wider than the space left starts right after the gap
      // instead of moving left.
      const int spare = std::max(0, width - used - m.textWidth);
      out.text = RECT{r.left + used + spare / 2, r.top - 1, r.right, r.bottom - 1};
    } else {
      // In both auto cases the text box is raised by one pixel relative to the client rectangle.
      out.text = RECT{r.left, r.top - 1, r.right, r.bottom - 1};
    }
  }
  // A pressed button moves the image and text one pixel down and right, which matches the sunken
  // edge.
  if (m.pressed) {
    out.image.x += 1;
    out.image.y += 1;
    out.text = RECT{out.text.left + 1, out.text.top + 1, out.text.right + 1, out.text.bottom + 1};
  }
  return out;
}

int FocusInset(const RECT& rect) {
  const int smaller = std::min(rect.right - rect.left, rect.bottom - rect.top);
  // For example, a 75x23 button gives 23 / 4 = 5, capped to 3; a 10x8 button gives 8 / 4 = 2.
  return std::min(smaller / 4, 3);
}

bool CIconButton::SetIcon(int iconId, int width, int height) {
  const QIcon icon = platform::ui::LoadIconResource(iconId);
  if (icon.isNull()) return false;
  // The image is fitted inside width x height with its aspect ratio kept. The disabled image is
  // cleared so that a disabled button falls back to the embossed form.
  image_ = icon.pixmap(width, height).toImage().scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  disabledImage_ = QImage();
  Invalidate();
  return true;
}

void CIconButton::SetBitmaps(QImage normal, QImage disabled) {
  image_ = std::move(normal);
  disabledImage_ = std::move(disabled);
  Invalidate();
}

void CIconButton::DrawItem(const DrawItemInfo& info) {
  CDC& dc = *info.dc;
  RECT r = info.rect;
  const bool pressed = info.state & ODS_SELECTED;
  const bool disabled = info.state & ODS_DISABLED;
  const bool focused = info.state & ODS_FOCUS;
  // The black frame takes the outer pixel, so the face and edge are drawn one pixel smaller.
  if (IsDefaultButton() || focused) {
    dc.FrameRect(r, RGB(0, 0, 0));
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  dc.FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
  dc.DrawEdge(r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  if (cornerMark_)
    for (int i = 0; i < 8; ++i) dc.Line(r.left + 2, r.top + 2 + i, r.left + 2 + 8 - i, r.top + 2 + i, markColour_);

  const std::string text = GetWindowText();
  IconButtonMetrics metrics;
  metrics.client = r;
  if (!image_.isNull()) metrics.image = SIZE{image_.width(), image_.height()};
  metrics.textWidth = text.empty() ? 0 : static_cast<int>(dc.GetTextExtent(text).cx);
  metrics.pressed = pressed;
  metrics.autoLayout = autoLayout_;
  metrics.margin = margin_;
  metrics.gap = gap_;
  metrics.fixedImage = fixedImage_;
  metrics.fixedText = fixedText_;
  const IconButtonLayout layout = LayOutIconButton(metrics);

  if (!image_.isNull()) {
    // A disabled button uses the disabled image when one was given; otherwise it embosses the
    // normal image.
    if (!disabled) dc.DrawImage(layout.image.x, layout.image.y, image_);
    else if (!disabledImage_.isNull()) dc.DrawImage(layout.image.x, layout.image.y, disabledImage_);
    else dc.DrawEmbossedImage(layout.image.x, layout.image.y, image_);
  }
  if (!text.empty()) {
    RECT area = layout.text;
    // Auto layout with an image aligns left from the computed start, auto layout without an image
    // centres the text, and fixed layout aligns left.
    const UINT flags = DT_VCENTER | DT_SINGLELINE | (autoLayout_ && !image_.isNull() ? DT_LEFT : autoLayout_ ? DT_CENTER : DT_LEFT);
    if (disabled) {
      dc.DrawEmbossedText(text, area, flags);
    } else {
      dc.SetBkMode(TRANSPARENT);
      dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
      dc.DrawText(text, &area, flags);
    }
  }
  if (focused && !disabled) {
    const int inset = FocusInset(r);
    RECT focus{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    dc.Painter()->save();
    dc.Painter()->setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
    dc.Painter()->setBrush(Qt::NoBrush);
    dc.Painter()->drawRect(focus.left, focus.top, focus.right - focus.left - 1, focus.bottom - focus.top - 1);
    dc.Painter()->restore();
  }
}

}  // namespace vpsprite
