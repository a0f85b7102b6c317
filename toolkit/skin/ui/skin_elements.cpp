/*
 * Implements the skinned element classes. Each takes its images by cropping its rectangle out of
 * the whole-window pictures, or from its own files. Their mouse handlers let the toolkit control
 * act first and then tell the host window found by SkinHostOf. Clicks, drags and knob turns are
 * posted as SkinReports carrying the element's Index, while plain moves go to OnSkinMouseMove with
 * its Name.
 */
#include "toolkit/skin/ui/skin_elements.h"

#include "platform/ui/memory_dc.h"
#include "toolkit/skin/ui/skin_host.h"
#include "toolkit/ui/bitmap_helpers.h"

namespace skin {

// An empty source gives an empty bitmap, so an element whose whole-window picture did not load
// simply has no image; the rectangle's edges go straight to CropBitmap.
CBitmap Crop(const CBitmap& picture, const RECT& rect) {
  CBitmap cut;
  if (!picture.IsNull()) CropBitmap(&cut, picture, rect.left, rect.top, rect.right, rect.bottom);
  return cut;
}

namespace {
// Half-open test: a point on the right or bottom edge counts as outside.
bool InsideClient(const CWnd& wnd, POINT point) {
  RECT rc;
  wnd.GetClientRect(&rc);
  return point.x >= rc.left && point.x < rc.right && point.y >= rc.top && point.y < rc.bottom;
}

void ReportMove(const CWnd& element, const std::string& name, POINT point) {
  // Without a host, nothing is reported.
  if (ISkinHost* host = SkinHostOf(element)) host->OnSkinMouseMove(name, point.x, point.y);
}
}  // namespace

}  // namespace skin

void CSkinButtonObject::SetupFromSkin(const RECT& rect, const CBitmap& main, const CBitmap& over,
                                      const CBitmap& down, const CBitmap& disabled) {
  // Image set 0 holds the first state, cropped at the button's rectangle; SetupFromFiles fills set
  // 1.
  SetBitmaps(0, skin::Crop(main, rect), skin::Crop(over, rect), skin::Crop(down, rect), skin::Crop(disabled, rect));
}

void CSkinButtonObject::SetupFromFiles(CBitmap normal, CBitmap over, CBitmap down, CBitmap disabled) {
  SetBitmaps(1, std::move(normal), std::move(over), std::move(down), std::move(disabled));
}

void CSkinButtonObject::OnLButtonUp(UINT flags, POINT point) {
  // The position test and IsPushed are read before the base handler runs, and the report is posted
  // only after it, so a press released outside, or a release without a press, reports nothing.
  const bool inside = skin::InsideClient(*this, point) && IsPushed();
  if (inside) {
    hover_ = false;
    RedrawWindow();
  }
  CSkinButton::OnLButtonUp(flags, point);
  if (inside) skin::PostSkinReport(*this, skin::SkinReport::ButtonClicked, Index());
}

void CSkinButtonObject::OnMouseMove(UINT flags, POINT point) {
  skin::ReportMove(*this, Name(), point);
  CSkinButton::OnMouseMove(flags, point);
}

void CSkinTrackbarObject::Setup(const RECT& rect, const CBitmap& main, const CBitmap& over,
                                const CBitmap& disabled, const CBitmap& thumb) {
  SetBitmap(kChannel, skin::Crop(main, rect));
  SetBitmap(kChannelSelection, skin::Crop(over, rect));
  SetBitmap(kChannelDisabled, skin::Crop(disabled, rect));
  if (thumb.IsNull()) return;
  // The thumb file stacks three rows of h/3 pixels (normal, pressed, disabled), and the last row
  // takes the remainder: h = 14 gives rows 0-4, 4-8 and 8-14.
  const int w = thumb.Width(), h = thumb.Height(), third = h / 3;
  const Image rows[] = {kThumb, kThumbPressed, kThumbDisabled};
  for (int k = 0; k < 3; ++k) {
    const RECT cell{0, third * k, w, k == 2 ? h : third * (k + 1)};
    SetBitmap(rows[k], skin::Crop(thumb, cell));
  }
}

void CSkinTrackbarObject::OnLButtonDown(UINT flags, POINT point) {
  CSkinSlider::OnLButtonDown(flags, point);
  dragging_ = true;
}

void CSkinTrackbarObject::OnMouseMove(UINT flags, POINT point) {
  CSkinSlider::OnMouseMove(flags, point);
  // While dragging, each move reports code 4 with the position; otherwise it only reports a mouse
  // move.
  if (dragging_)
    skin::PostSkinReport(*this, skin::SkinReport::TrackbarNotify, Index(), 4, GetPos());
  else
    skin::ReportMove(*this, Name(), point);
}

void CSkinTrackbarObject::OnLButtonUp(UINT flags, POINT point) {
  // The flag is saved and cleared before the base handler, so a release reports code 8 exactly
  // once, with the final position.
  const bool wasDragging = dragging_;
  dragging_ = false;
  CSkinSlider::OnLButtonUp(flags, point);
  if (wasDragging) skin::PostSkinReport(*this, skin::SkinReport::TrackbarNotify, Index(), 8, GetPos());
}

void CSkinSliderObject::Setup(const RECT& rect, const CBitmap& main, const CBitmap& down) {
  SetBarBitmaps(skin::Crop(main, rect), skin::Crop(down, rect));
}

void CSkinSliderObject::Setup(const RECT& rect, const CBitmap& main, const CBitmap& down, CBitmap thumb1,
                              CBitmap thumb2) {
  Setup(rect, main, down);
  SetThumb(std::move(thumb1), std::move(thumb2));
}

void CSkinSliderObject::OnMouseMove(UINT flags, POINT point) {
  CSkinProgressBar::OnMouseMove(flags, point);
  // Unlike the trackbar, this bar reports moves only while dragging.
  if (IsDragging()) skin::ReportMove(*this, Name(), point);
}

void CSkinSliderObject::OnLButtonUp(UINT flags, POINT point) {
  const bool wasDragging = IsDragging();
  CSkinProgressBar::OnLButtonUp(flags, point);
  // Repaints after the base handler so the bar shows its final state.
  Invalidate();
  if (wasDragging) skin::PostSkinReport(*this, skin::SkinReport::ProgressNotify, Index());
}

void CSkinRoundSliderObject::Setup(CBitmap strip) {
  SetStrip(std::move(strip));
  ComputeGeometry();
}

void CSkinRoundSliderObject::OnMouseMove(UINT flags, POINT point) {
  skin::ReportMove(*this, Name(), point);
  CRoundSlider::OnMouseMove(flags, point);
}

void CSkinRoundSliderObject::OnLButtonUp(UINT flags, POINT point) {
  // Capture is read before the base handler runs; only a release that ends a held drag reports.
  const bool held = GetCapture() == this;
  CRoundSlider::OnLButtonUp(flags, point);
  if (held) skin::PostSkinReport(*this, skin::SkinReport::KnobNotify, Index());
}

void CSkinTimerObject::Setup(const RECT& rect, const CBitmap& main, CBitmap digits) {
  SetBackground(skin::Crop(main, rect));
  SetGlyphs(std::move(digits));
}

void CSkinImageListObject::SetFrame(int index) {
  // Setting the current frame again causes no repaint.
  if (index == frame_) return;  // nothing to repaint
  frame_ = index;
  RedrawWindow();
}

void CSkinImageListObject::OnPaint(CDC& dc) {
  RECT rc;
  GetClientRect(&rc);
  if (listMode_ != 0) {
    // In list mode an out-of-range frame falls back to frame 0 and stays there, so GetFrame then
    // returns 0.
    if (frame_ < 0 || frame_ >= FrameCount()) frame_ = 0;
    if (frames_.empty()) return;
    const CBitmap& frame = frames_[static_cast<std::size_t>(frame_)];
    if (!frame.IsNull()) dc.BitBlt(0, 0, frame.Width(), frame.Height(), frame, 0, 0);
    return;
  }
  if (frames_.empty() || frameWidth_ <= 0) return;
  // In strip mode frame n starts at frameWidth * n, computed in 64 bits so the product cannot
  // overflow, and nothing is drawn past the strip's width. For example, width 12 and frame 2 start
  // at x = 24 and copy 12 columns at the client height.
  const long long x = static_cast<long long>(frameWidth_) * frame_;
  if (x < 0 || x >= frames_[0].Width()) return;
  dc.BitBlt(0, 0, frameWidth_, rc.bottom, frames_[0], static_cast<int>(x), 0);
}
