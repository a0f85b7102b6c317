/*
 * Draws skinned buttons from bitmaps, plus a percentage bar built on them. A button keeps two sets
 * of four images, picks the set from its state and the image from the draw state and its hover
 * flag, and holds the mouse capture while hovered so that leaving can be noticed. The bar reuses
 * the first set's normal and down slots as its empty and full pictures, keeps its value stored as
 * 0..100 and leaves all geometry to the skin_bar_math functions.
 */
#include "toolkit/ui/skin_button.h"

#include "platform/ui/memory_dc.h"
#include "toolkit/ui/bitmap_helpers.h"
#include "toolkit/ui/error_dialog.h"
#include "toolkit/ui/skin_bar_math.h"
#include "platform/ui/string_table.h"
#include "toolkit/ui/toolkit_strings.h"

void CSkinButton::SetBitmaps(int set, CBitmap normal, CBitmap over, CBitmap down, CBitmap disabled) {
  // Only the low bit of set counts, so any odd number fills the second set and any even number the
  // first.
  auto& images = bitmaps_[static_cast<std::size_t>(set & 1)];
  images[kNormal] = std::move(normal);
  images[kOver] = std::move(over);
  images[kDown] = std::move(down);
  images[kDisabled] = std::move(disabled);
  // ToggleState can reach the second set only once it has been given.
  if ((set & 1) == 1) hasSecondSet_ = true;
}

void CSkinButton::SetState(int state) {
  // Skips the repaint when nothing changes.
  if (state == state_) return;
  state_ = state;
  Invalidate();
}

void CSkinButton::ToggleState() {
  // Flips between the two sets only when a second set exists, and does not repaint by itself.
  if (hasSecondSet_) state_ = state_ ? 0 : 1;
}

bool CSkinButton::SetMaskRegion(const std::string& pictureFile, int left, int top, int right, int bottom,
                                COLORREF colour) {
  CBitmap picture;
  SIZE size{};
  if (!LoadBitmapFile(pictureFile, &picture, &size)) return false;
  CRgn region;
  // The answer "some pixel differs" says nothing about success: a mask that keeps the
  // whole rectangle is fine. Only a missing region or a refused shape is an error.
  RegionFromBitmapPixels(left, top, right, bottom, &region, &picture, colour);
  if (!region.IsValid() || !SetWindowRgn(region, true)) {
    // Registers the toolkit strings before looking up the data-error text; a string that cannot be
    // found shows as empty text.
    toolkit::RegisterToolkitStrings();
    ShowErrorText(platform::ui::LoadStringText(toolkit::IDS_DATA_ERROR).value_or(""), nullptr, MB_ICONINFORMATION,
                  nullptr);
    return false;
  }
  return true;
}

int CSkinButton::ImageFor(UINT odsState) const {
  // Order sets priority: tFlag_ pins the normal image, a pressed button shows down, and hover
  // shows over even on a disabled button.
  if (tFlag_) return kNormal;
  if (odsState & ODS_SELECTED) return kDown;
  if (hover_) return kOver;
  if (odsState & ODS_DISABLED) return kDisabled;
  return kNormal;
}

void CSkinButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  Widget()->setFocusPolicy(Qt::ClickFocus);  // no tab stop
  // A default button starts in the hover look.
  if (defaultButton_) hover_ = true;
}

void CSkinButton::ClipToWindowRegion(CDC& dc) const {
  CRgn region;
  // Only a complex window shape clips; a plain rectangle or no region leaves the clip unchanged.
  if (GetWindowRgn(&region) == COMPLEXREGION) dc.SelectClipRgn(&region);
}

void CSkinButton::DrawItem(const DrawItemInfo& info) {
  ClipToWindowRegion(*info.dc);
  // state_ & 1 picks the set, so a state of 2 draws from the first set.
  const CBitmap& image = bitmaps_[static_cast<std::size_t>(state_ & 1)][static_cast<std::size_t>(ImageFor(info.state))];
  info.dc->BitBlt(0, 0, info.rect.right - info.rect.left, info.rect.bottom - info.rect.top, image, 0, 0, SRCCOPY);
}

void CSkinButton::OnMouseMove(UINT flags, POINT point) {
  CButton::OnMouseMove(flags, point);
  if ((flags & MK_LBUTTON) && !hover_) return;  // a press that began elsewhere
  // First move over the button: take the capture so later moves outside still arrive here, but
  // only while the window is active and has a parent.
  if (GetCapture() != this) {
    if (HasActiveWindow() && GetParent()) {
      hover_ = true;
      SetCapture();
      RedrawWindow();
    }
    return;
  }
  POINT screen = point;
  ClientToScreen(&screen);
  RECT rc;
  GetClientRect(&rc);
  const bool insideRect = point.x >= rc.left && point.x < rc.right && point.y >= rc.top && point.y < rc.bottom;
  CRgn region;
  // A button with no window region counts as inside its shape.
  const bool insideShape = GetWindowRgn(&region) == RGN_ERROR || region.PtInRegion(point.x, point.y);
  // Still hovering only when the point is in the client rectangle, in the shape and not under
  // another window.
  if (insideRect && insideShape && WindowFromPoint(screen) == this) return;
  hover_ = false;
  RedrawWindow();
  // While the left button is held the capture is kept until it comes up.
  if (!(flags & MK_LBUTTON)) ReleaseCapture();
}

void CSkinButton::OnCaptureChanged(CWnd* newCapture) {
  // Losing the capture keeps the hover flag: only losing the keyboard focus clears it.
  // The capture is already gone (releasing here would take it from its new holder).
  if (hover_ && newCapture != this) RedrawWindow();
}

void CSkinButton::OnKillFocus(CWnd* newFocus) {
  CButton::OnKillFocus(newFocus);
  hover_ = false;
  RedrawWindow();
}

// --- percentage bar ----------------------------------------------------------------------

namespace {
toolkit::BarGeometry GeometryOf(const CWnd& wnd, bool horizontal, bool hasThumb, const CBitmap& thumb) {
  RECT rc;
  wnd.GetClientRect(&rc);
  // The client rectangle starts at 0,0, so its right and bottom serve as width and height.
  return toolkit::BarGeometry{horizontal, rc.right, rc.bottom, hasThumb, thumb.Width(), thumb.Height()};
}
}  // namespace

void CSkinProgressBar::SetPos(int value) {
  // During a drag, calls from outside are ignored so they cannot move the bar under the mouse.
  if (dragging_) return;
  // Example: in mode 1 a value of -20 is stored as 30.
  const int stored = toolkit::StoredFromPos(mode_, value);
  if (stored == value_) return;  // nothing to repaint
  value_ = stored;
  Invalidate();
}

int CSkinProgressBar::GetPos() const { return toolkit::PosFromStored(mode_, value_); }

int CSkinProgressBar::ExchangeSetting(int horizontal) {
  // Returns the previous orientation as 1 for horizontal and 0 for vertical.
  const int previous = horizontal_ ? 1 : 0;
  horizontal_ = horizontal != 0;
  return previous;
}

void CSkinProgressBar::SetThumb(CBitmap thumb, CBitmap pressedThumb) {
  thumb_ = std::move(thumb);
  pressedThumb_ = std::move(pressedThumb);
  // Only the normal thumb decides whether a thumb is drawn; the pressed one is optional.
  hasThumb_ = !thumb_.IsNull();
}

void CSkinProgressBar::SetBarBitmaps(CBitmap empty, CBitmap full) {
  // The bar's empty and full pictures live in the normal and down slots of the first image set.
  Bitmap(0, kNormal) = std::move(empty);
  Bitmap(0, kDown) = std::move(full);
}

int CSkinProgressBar::ValueAt(POINT point) const {
  return toolkit::ValueFromPoint(GeometryOf(*this, horizontal_, hasThumb_, thumb_), point);
}

void CSkinProgressBar::OnPaint(CDC& target) {
  RECT rc;
  GetClientRect(&rc);
  CMemoryDC dc(&target, rc);
  ClipToWindowRegion(dc);
  const toolkit::BarGeometry g = GeometryOf(*this, horizontal_, hasThumb_, thumb_);
  const CBitmap& empty = Bitmap(0, kNormal);
  const CBitmap& full = Bitmap(0, kDown);
  const int split = toolkit::PaintSplit(g, value_);
  if (horizontal_) {
    // Horizontal: the whole empty picture, then the full one over the left split pixels.
    dc.BitBlt(0, 0, rc.right, rc.bottom, empty, 0, 0);
    dc.BitBlt(0, 0, split, rc.bottom, full, 0, 0);
  } else {
    // Vertical: the full picture first, then the empty one over the top split pixels, so the fill
    // rises from the bottom.
    dc.BitBlt(0, 0, rc.right, rc.bottom, full, 0, 0);
    dc.BitBlt(0, 0, rc.right, split, empty, 0, 0);
  }
  if (hasThumb_) {
    const POINT at = toolkit::ThumbOrigin(g, value_);
    // The pressed thumb appears only during a drag and only if one was given; either is drawn at
    // the normal thumb's size.
    const CBitmap& image = dragging_ && !pressedThumb_.IsNull() ? pressedThumb_ : thumb_;
    dc.BitBlt(at.x, at.y, thumb_.Width(), thumb_.Height(), image, 0, 0);
  }
}

void CSkinProgressBar::OnLButtonDown(UINT, POINT point) {
  // The point's 0..100 value becomes the stored value directly; GetPos converts it for the mode.
  value_ = ValueAt(point);
  dragging_ = true;
  // The capture keeps the drag following the mouse outside the bar until the button comes up.
  SetCapture();
  RedrawWindow();
}

void CSkinProgressBar::OnMouseMove(UINT flags, POINT point) {
  if (dragging_) {
    value_ = ValueAt(point);
    RedrawWindow();
  }
  // The base hover handling runs on every move, dragging or not.
  CSkinButton::OnMouseMove(flags, point);
}

void CSkinProgressBar::OnLButtonUp(UINT, POINT) {
  // Ending the drag lets SetPos change the value again.
  dragging_ = false;
  ReleaseCapture();
  RedrawWindow();
}
