/*
 * Implements an owner-painted track bar. Two free functions map client size, range and position to
 * channel and thumb rectangles, and map a pointer back to a position. CSliderCtrl keeps range,
 * position, selection, page size and tick frequency, paints through optional custom-draw stages,
 * and turns mouse input into WM_HSCROLL or WM_VSCROLL notifications to its parent. Geometry is
 * recomputed from the client rect on every paint and hit test, so nothing is cached across
 * resizes. A drag starts in OnLButtonDown on the thumb, which takes capture, continues through
 * OnMouseMove, and ends in OnLButtonUp, which releases capture and reports the final position.
 */
#include "platform/ui/slider_ctrl.h"

#include <algorithm>

#include "platform/ui/dialog_template.h"

namespace platform::ui {
namespace {
constexpr int kChannelInset = 8;       // channel ends inset from the client edges
constexpr int kChannelWidth = 8;  // channel thickness (room for a selection part)
constexpr int kThumbLength = 10;  // thumb size along the axis
}  // namespace

// The channel runs from kChannelInset to along minus kChannelInset, centred across, and the thumb
// centre sits at the proportional spot. Example: 116x30, range 0..100, pos 50 gives start 8, end
// 108, centre 58 and middle 15, so the channel is {8,11,108,19} and the thumb is {53,5,63,25}.
SliderGeometry ComputeSliderGeometry(int width, int height, bool vertical, int minimum, int maximum, int pos) {
  const int along = vertical ? height : width;
  const int across = vertical ? width : height;
  // end is never below start, so a client shorter than two insets collapses the channel to a point
  // at start.
  const int start = kChannelInset, end = std::max(along - kChannelInset, start);
  const int middle = across / 2;
  const int span = maximum - minimum;
  // The clamp accepts a reversed range; with min 100 and max 0, pos 100 maps to start and pos 0
  // maps to end, because the negative span cancels the negative offset.
  const int clamped = std::clamp(pos, std::min(minimum, maximum), std::max(minimum, maximum));
  // The 64-bit product keeps (value offset × pixel length) from overflowing for wide ranges; an
  // empty span puts the thumb at start.
  const int centre = span == 0 ? start : start + static_cast<int>(static_cast<long long>(clamped - minimum) * (end - start) / span);
  // The thumb thickness is the cross size minus 4, capped at 20 and never below 1.
  const int thumbAcross = std::max(std::min(across - 4, 20), 1);
  SliderGeometry g;
  if (!vertical) {
    g.channel = RECT{start, middle - kChannelWidth / 2, end, middle + kChannelWidth / 2};
    // The far edge is top plus thumbAcross rather than middle plus half, so an odd thickness keeps
    // every pixel: 7 spans middle-3 to middle+4.
    g.thumb = RECT{centre - kThumbLength / 2, middle - thumbAcross / 2, centre + kThumbLength / 2,
                   middle - thumbAcross / 2 + thumbAcross};
  } else {
    g.channel = RECT{middle - kChannelWidth / 2, start, middle + kChannelWidth / 2, end};
    g.thumb = RECT{middle - thumbAcross / 2, centre - kThumbLength / 2, middle - thumbAcross / 2 + thumbAcross,
                   centre + kThumbLength / 2};
  }
  return g;
}

// This is the inverse of the centre mapping. The point is clamped to the channel ends, so a drag
// past either end gives that end of the range. Example: a 116-wide client with range 0..100 and
// x=33 gives 25 × 100 / 100 = 25. A collapsed channel returns minimum.
int SliderPosFromPoint(int width, int height, bool vertical, int minimum, int maximum, POINT point) {
  const int along = vertical ? height : width;
  const int start = kChannelInset, end = std::max(along - kChannelInset, start);
  if (end <= start) return minimum;
  const int at = std::clamp(static_cast<int>(vertical ? point.y : point.x), start, end);
  return minimum + static_cast<int>(static_cast<long long>(at - start) * (maximum - minimum) / (end - start));
}
}  // namespace platform::ui

bool CSliderCtrl::Create(CWnd* parent, const RECT& rect, UINT id, bool vertical) {
  vertical_ = vertical;
  return CreateWnd(parent, rect, id, true);
}

QWidget* CSliderCtrl::CreateFromTemplate(const DialogControl& control, QWidget* parent) {
  // A control made from a template takes its orientation from the CS_VERTICAL style bit.
  vertical_ = (control.style & CS_VERTICAL) != 0;
  return CWnd::CreateFromTemplate(control, parent);
}

void CSliderCtrl::PreSubclassWindow() {
  ownerPaints_ = true;
  // Only a mouse click gives the control focus; Tab does not.
  Widget()->setFocusPolicy(Qt::ClickFocus);
}

void CSliderCtrl::SetRange(int minimum, int maximum, bool redraw) {
  min_ = minimum;
  max_ = maximum;
  // The position is clamped into the new bounds, whichever of them is larger.
  pos_ = std::clamp(pos_, std::min(min_, max_), std::max(min_, max_));
  if (redraw) Invalidate();
}

void CSliderCtrl::SetPos(int pos) {
  pos_ = std::clamp(pos, std::min(min_, max_), std::max(min_, max_));
  Invalidate();
}

// The selection is neither clamped nor ordered; DrawDefault skips it when end is not after start.
void CSliderCtrl::SetSelection(int start, int end) {
  selStart_ = start;
  selEnd_ = end;
  Invalidate();
}

platform::ui::SliderGeometry CSliderCtrl::Geometry() const {
  RECT rc;
  GetClientRect(&rc);
  // The client rect's right and bottom serve as width and height.
  return platform::ui::ComputeSliderGeometry(rc.right, rc.bottom, vertical_, min_, max_, pos_);
}

void CSliderCtrl::GetChannelRect(RECT* rect) const { *rect = Geometry().channel; }

DWORD CSliderCtrl::OnCustomDraw(SliderCustomDraw&) { return CDRF_DODEFAULT; }

void CSliderCtrl::DrawDefault(CDC& dc, DWORD part, const RECT& rc) {
  switch (part) {
    case TBCD_CHANNEL: {
      dc.DrawEdge(rc, EDGE_SUNKEN, BF_RECT);
      // The selection is the channel's highlighted part, from its start to its end value.
      if (selEnd_ <= selStart_ || max_ == min_) break;
      RECT client;
      GetClientRect(&client);
      // Finds the thumb centre a value would have, so the selection ends line up with where the
      // thumb would stand. Example: 116 wide, range 0..100, selection 20..60 gives centres 28 and
      // 68, a highlight 40 pixels long.
      const auto centre = [&](int value) {
        const RECT t = platform::ui::ComputeSliderGeometry(client.right, client.bottom, vertical_, min_, max_, value).thumb;
        return vertical_ ? (t.top + t.bottom) / 2 : (t.left + t.right) / 2;
      };
      const int from = centre(selStart_), to = centre(selEnd_);
      if (vertical_)
        dc.FillSolidRect(rc.left + 2, std::min(from, to), rc.right - rc.left - 4, std::abs(to - from), GetSysColor(COLOR_HIGHLIGHT));
      else
        dc.FillSolidRect(std::min(from, to), rc.top + 2, std::abs(to - from), rc.bottom - rc.top - 4, GetSysColor(COLOR_HIGHLIGHT));
      break;
    }
    case TBCD_THUMB:
      dc.FillSolidRect(rc, GetSysColor(COLOR_BTNFACE));
      dc.DrawEdge(rc, dragging_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      break;
    case TBCD_TICS: {
      if (ticFreq_ <= 0 || max_ == min_) break;
      RECT client;
      GetClientRect(&client);
      // Ticks start at min_ and repeat every ticFreq_: with range 0..100 and frequency 25 they
      // fall at 0, 25, 50, 75 and 100, each a 3-pixel mark near the bottom or right edge under the
      // matching thumb centre.
      for (int v = min_; v <= max_; v += ticFreq_) {
        const auto g = platform::ui::ComputeSliderGeometry(client.right, client.bottom, vertical_, min_, max_, v);
        if (vertical_) dc.FillSolidRect(client.right - 4, (g.thumb.top + g.thumb.bottom) / 2, 3, 1, GetSysColor(COLOR_BTNTEXT));
        else dc.FillSolidRect((g.thumb.left + g.thumb.right) / 2, client.bottom - 4, 1, 3, GetSysColor(COLOR_BTNTEXT));
      }
      break;
    }
    default:
      break;
  }
}

void CSliderCtrl::OnPaint(CDC& dc) {
  RECT client;
  GetClientRect(&client);
  SliderCustomDraw draw;
  draw.dc = &dc;
  draw.drawStage = CDDS_PREPAINT;
  draw.rc = client;
  // Of the prepaint answer only the CDRF_NOTIFYITEMDRAW bit is read; with it, each part gets an
  // item-prepaint call, and CDRF_SKIPDEFAULT from that call suppresses the default drawing of that
  // part.
  const DWORD wants = OnCustomDraw(draw);
  const auto g = Geometry();
  // Painting order: channel, tick marks, thumb.
  const std::pair<DWORD, RECT> parts[] = {{TBCD_CHANNEL, g.channel}, {TBCD_TICS, client}, {TBCD_THUMB, g.thumb}};
  for (const auto& [part, rc] : parts) {
    DWORD result = CDRF_DODEFAULT;
    if (wants & CDRF_NOTIFYITEMDRAW) {
      SliderCustomDraw item;
      item.dc = &dc;
      item.drawStage = CDDS_ITEMPREPAINT;
      item.itemSpec = part;
      // The thumb is flagged CDIS_SELECTED while it is dragged, which matches the sunken edge of
      // the default drawing.
      item.itemState = (part == TBCD_THUMB && dragging_) ? CDIS_SELECTED : 0;
      item.rc = rc;
      result = OnCustomDraw(item);
    }
    if (!(result & CDRF_SKIPDEFAULT)) DrawDefault(dc, part, rc);
  }
}

void CSliderCtrl::Notify(WORD code) {
  // The low word carries the code and the high word pos_ cut to 16 bits; lParam is the slider's
  // own handle.
  if (CWnd* parent = GetParent())
    parent->SendMessage(vertical_ ? WM_VSCROLL : WM_HSCROLL, MAKELONG(code, static_cast<WORD>(pos_)),
                        reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CSliderCtrl::OnLButtonDown(UINT, POINT point) {
  // A disabled slider ignores presses. The thumb hit test is half-open, so the right and bottom
  // edges count as outside.
  if (!IsWindowEnabled()) return;
  SetFocus();
  const RECT thumb = Geometry().thumb;
  if (point.x >= thumb.left && point.x < thumb.right && point.y >= thumb.top && point.y < thumb.bottom) {
    dragging_ = true;
    SetCapture();
    RedrawWindow();
    return;
  }
  // A click beside the thumb moves a page towards the click.
  const bool before = vertical_ ? point.y < thumb.top : point.x < thumb.left;
  // SetPos clamps, so a page step near an end stops at the bound. The notifications follow, so the
  // parent reads the new position; a click left of or above the thumb counts as page-up.
  SetPos(pos_ + (before ? -page_ : page_));
  Notify(before ? TB_PAGEUP : TB_PAGEDOWN);
  Notify(TB_ENDTRACK);
}

void CSliderCtrl::OnMouseMove(UINT, POINT point) {
  if (!dragging_) return;
  RECT rc;
  GetClientRect(&rc);
  const int pos = platform::ui::SliderPosFromPoint(rc.right, rc.bottom, vertical_, min_, max_, point);
  // A move that lands on the same value redraws nothing and sends nothing.
  if (pos != pos_) {
    pos_ = pos;
    RedrawWindow();
    Notify(TB_THUMBTRACK);
  }
}

void CSliderCtrl::OnLButtonUp(UINT, POINT) {
  if (!dragging_) return;
  dragging_ = false;
  ReleaseCapture();
  RedrawWindow();
  // The drag ends with TB_THUMBPOSITION and then TB_ENDTRACK, just as a page click ends with
  // TB_ENDTRACK.
  Notify(TB_THUMBPOSITION);
  Notify(TB_ENDTRACK);
}
