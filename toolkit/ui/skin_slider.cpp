/*
 * Draws a track bar from bitmaps through custom-draw notifications. At the item stage the thumb is
 * blitted from the disabled, pressed or normal image. The channel is blitted from the enabled or
 * disabled image over a rectangle widened by SkinChannelRect, and any selection is overlaid from
 * the selection image. SkinSelectionRect maps the selection range proportionally along the
 * channel's long axis. Tick marks and any other items keep default drawing.
 */
#include "toolkit/ui/skin_slider.h"

namespace toolkit {

// Example, a horizontal bar {0,0,100,20} with range 0..10: the first step gives {0,1,100,19}, the
// else branch {0,2,100,18}, and the last step {-1,1,101,18}; only left, top and right are widened
// at the end.
RECT SkinChannelRect(RECT rc, int minimum, int maximum, bool narrowerThanHigh) {
  if (minimum != 0 || maximum != 0) {
    rc.top += 1;
    rc.bottom -= 1;
  }
  if (narrowerThanHigh) {
    rc.left += 1;
    rc.right -= 1;
    rc.bottom += 1;
  } else {
    rc.top += 1;
    rc.bottom -= 1;
  }
  rc.left -= 1;
  rc.top -= 1;
  rc.right += 1;
  return rc;
}

// Example: channel {0,0,200,20}, range 0..100, selection 25..75 gives from 50 and to 150, so
// RECT{51,2,149,18}; an empty range or start >= end gives an empty rectangle.
RECT SkinSelectionRect(const RECT& channel, int minimum, int maximum, int start, int end, bool narrowerThanHigh) {
  const int span = maximum - minimum;
  if (span == 0 || start >= end) return RECT{};
  const bool vertical = narrowerThanHigh;
  // As a double the products below are not truncated before dividing; the casts then truncate
  // toward zero.
  const double length = vertical ? channel.bottom - channel.top : channel.right - channel.left;
  const int from = static_cast<int>((start - minimum) * length / span);
  const int to = static_cast<int>((end - minimum) * length / span);
  if (vertical)
    return RECT{channel.left + 2, channel.top + from + 2, channel.right - 2, channel.top + to - 1};
  return RECT{channel.left + from + 1, channel.top + 2, channel.left + to - 1, channel.bottom - 2};
}

}  // namespace toolkit

DWORD CSkinSlider::OnCustomDraw(SliderCustomDraw& draw) {
  // Asking for item notifications here is what makes the TBCD_* stages arrive at all.
  if (draw.drawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.drawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  CDC& dc = *draw.dc;
  switch (draw.itemSpec) {
    case TBCD_TICS:
      return CDRF_DODEFAULT;
    case TBCD_THUMB: {
      // Both flags hold only while this thumb is drawn and are cleared again after the blit.
      thumbPressed_ = draw.itemState & CDIS_SELECTED;
      drawDisabled_ = !IsWindowEnabled();
      const CBitmap& image = drawDisabled_ ? bitmaps_[kThumbDisabled]
                             : thumbPressed_ ? bitmaps_[kThumbPressed]
                                             : bitmaps_[kThumb];
      dc.BitBlt(draw.rc.left, draw.rc.top, draw.rc.right - draw.rc.left, draw.rc.bottom - draw.rc.top, image, 0, 0);
      thumbPressed_ = drawDisabled_ = false;
      return CDRF_SKIPDEFAULT;
    }
    case TBCD_CHANNEL: {
      // A bar narrower than it is high is treated as vertical.
      const bool narrow = (draw.rc.right - draw.rc.left) < (draw.rc.bottom - draw.rc.top);
      const RECT channel = toolkit::SkinChannelRect(draw.rc, GetRangeMin(), GetRangeMax(), narrow);
      const CBitmap& image = IsWindowEnabled() ? bitmaps_[kChannel] : bitmaps_[kChannelDisabled];
      dc.BitBlt(channel.left, channel.top, channel.right - channel.left, channel.bottom - channel.top, image, 0, 0);
      int start = 0, end = 0;
      GetSelection(start, end);
      if (start < end) {
        const RECT part = toolkit::SkinSelectionRect(channel, GetRangeMin(), GetRangeMax(), start, end, narrow);
        // The source offset picks the part of the selection image that lines up with the channel
        // image beneath it.
        dc.BitBlt(part.left, part.top, part.right - part.left, part.bottom - part.top, bitmaps_[kChannelSelection],
                  part.left - channel.left, part.top - channel.top);
      }
      return CDRF_SKIPDEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}
