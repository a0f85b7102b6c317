/*
 * Turns mouse input into knob positions and draws the matching frame from the strip. The geometry
 * is rebuilt from the client rectangle when the window is subclassed and on every resize; drags,
 * held by mouse capture, map points to positions through it, and a double-click sets whatever
 * position KnobDoubleClickTarget picks.
 */
#include "toolkit/ui/round_slider.h"

bool CRoundSlider::SetPosFromPoint(POINT point) {
  const auto position = toolkit::KnobPositionAt(geometry_, point);
  // A point the geometry maps to no position fails; a disabled or unchanged position still answers
  // true without moving the knob.
  if (!position) return false;
  if (*position != pos_ && enabled_[static_cast<std::size_t>(*position)]) {
    pos_ = *position;
    RedrawWindow();
  }
  return true;
}

void CRoundSlider::ComputeGeometry() {
  RECT rc;
  GetClientRect(&rc);
  geometry_ = toolkit::ComputeKnobGeometry(rc);
}

// Sets the position without looking at the enabled flags.
void CRoundSlider::SetPos(int position) {
  pos_ = position;
  RedrawWindow();
}

bool CRoundSlider::EnablePosition(int position, bool enabled) {
  // Out-of-range positions are refused and change nothing.
  if (position < 0 || position >= toolkit::kKnobPositions) return false;
  enabled_[static_cast<std::size_t>(position)] = enabled;
  return true;
}

void CRoundSlider::PreSubclassWindow() {
  CSkinButton::PreSubclassWindow();
  ComputeGeometry();
}

void CRoundSlider::OnSize(UINT type, int cx, int cy) {
  CSkinButton::OnSize(type, cx, cy);
  ComputeGeometry();
}

void CRoundSlider::DrawItem(const DrawItemInfo& info) {
  ClipToWindowRegion(*info.dc);
  // Frames sit side by side: if the strip is 240 pixels wide over twelve positions, each frame is
  // 20 wide and position 3 is read from x 60.
  const int frameWidth = strip_.Width() / toolkit::kKnobPositions;
  info.dc->BitBlt(0, 0, info.rect.right - info.rect.left, info.rect.bottom - info.rect.top, strip_,
                  frameWidth * pos_, 0);
}

void CRoundSlider::OnLButtonDown(UINT flags, POINT point) {
  SetCapture();
  CButton::OnLButtonDown(flags, point);
}

void CRoundSlider::OnMouseMove(UINT flags, POINT point) {
  CButton::OnMouseMove(flags, point);
  // Calls CButton directly, skipping CSkinButton's hover logic; the knob moves only while it holds
  // the capture taken at the press and the window is active.
  if (GetCapture() == this && HasActiveWindow() && GetParent()) SetPosFromPoint(point);
}

void CRoundSlider::OnLButtonUp(UINT flags, POINT point) {
  ReleaseCapture();
  CButton::OnLButtonUp(flags, point);
}

void CRoundSlider::OnLButtonDblClk(UINT, POINT) {
  // The new position comes from KnobDoubleClickTarget, given the current and default positions and
  // the enabled flags.
  pos_ = toolkit::KnobDoubleClickTarget(pos_, defaultPos_, enabled_);
  RedrawWindow();
}
