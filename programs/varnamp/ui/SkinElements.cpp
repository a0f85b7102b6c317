/*
 * Gives the skin's element windows their behaviour. Buttons and sliders pass their mouse events to
 * the base control first or last, then notify the parent window only when it is a CSkinHostDialog.
 * The indicator paints either one picture from a list or a slice of a side-by-side strip. The
 * scrolling text and spectrum elements take their background from the main skin picture, cut at
 * the element's rectangle.
 */
#include "programs/varnamp/ui/SkinElements.h"

#include "platform/ui/window_extras.h"
#include "programs/varnamp/ui/SkinHostDialog.h"
#include "toolkit/ui/bitmap_helpers.h"

namespace varnamp {
namespace {

// dynamic_cast gives null when there is no parent or the parent is not a skinned host, so each
// notification below is then skipped without error.
CSkinHostDialog* HostOf(const CWnd& element) { return dynamic_cast<CSkinHostDialog*>(element.GetParent()); }

// Half-open test: the right and bottom edges lie outside, so with a client 50 wide, x = 49 is
// inside and x = 50 is not.
bool InsideClient(const CWnd& window, POINT point) {
  RECT client;
  window.GetClientRect(&client);
  return point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
}

}  // namespace

// The rectangle's four edges go to CropBitmap as they stand; an empty result comes back when the
// crop yields nothing.
CBitmap CutFromPicture(const CBitmap& picture, const RECT& rect) {
  CBitmap cut;
  CropBitmap(&cut, picture, rect.left, rect.top, rect.right, rect.bottom);
  return cut;
}

void CSkinButtonObject::OnLButtonUp(UINT flags, POINT point) {
  // Taken before the base handler runs, so a click counts only when the button is released over
  // its own client area; pressing inside and releasing outside sends nothing to the host.
  const bool inside = InsideClient(*this, point);
  CSkinButton::OnLButtonUp(flags, point);
  // Redrawn on every release, inside or not, so the button's released look always shows.
  Invalidate();
  if (!inside) return;
  if (CSkinHostDialog* host = HostOf(*this)) host->OnSkinButtonClicked(index);
}

void CSkinButtonObject::OnMouseMove(UINT flags, POINT point) {
  // Every move is reported, pressed or not, with the point in the button's client coordinates,
  // before the base handler updates its hover state.
  if (CSkinHostDialog* host = HostOf(*this)) host->OnSkinMouseMove(name, point.x, point.y);
  CSkinButton::OnMouseMove(flags, point);
}

void CSkinSliderObject::OnLButtonUp(UINT flags, POINT point) {
  // Read before the base handler so a release that ends a drag still notifies the host; a plain
  // click without a drag sends nothing.
  const bool wasDragging = IsDragging();
  CSkinProgressBar::OnLButtonUp(flags, point);
  Invalidate();
  if (!wasDragging) return;
  if (CSkinHostDialog* host = HostOf(*this)) host->OnSkinProgressNotify(index);
}

void CSkinSliderObject::OnMouseMove(UINT flags, POINT point) {
  CSkinProgressBar::OnMouseMove(flags, point);
  // Only moves during a drag reach the host, and only after the base handler has moved the bar, so
  // the host reads the new position.
  if (!IsDragging()) return;
  if (CSkinHostDialog* host = HostOf(*this)) host->OnSkinMouseMove(name, point.x, point.y);
}

// Replaces all frames with the single strip and leaves list mode; the frame number is kept, so the
// next paint shows that slice of the new strip.
void CSkinImageInfoObject::SetStrip(CBitmap strip, int frameWidth) {
  frames_.clear();
  frames_.push_back(std::move(strip));
  frameWidth_ = frameWidth;
  listMode_ = false;
}

// No range check here: list mode corrects the number at paint time, strip mode uses it as given.
void CSkinImageInfoObject::SetFrame(int frame) {
  frame_ = frame;
  Invalidate();
}

void CSkinImageInfoObject::OnPaint(CDC& dc) {
  if (frames_.empty()) return;
  RECT client;
  GetClientRect(&client);
  if (listMode_) {
    // An out-of-range number falls back to frame 0 and is stored, so GetFrame then also returns 0.
    if (frame_ < 0 || frame_ >= static_cast<int>(frames_.size())) frame_ = 0;
    const CBitmap& picture = frames_[static_cast<std::size_t>(frame_)];
    if (!picture.IsNull()) dc.BitBlt(0, 0, picture.Width(), picture.Height(), picture, 0, 0);
    return;
  }
  // A strip set with a width of zero or less paints nothing.
  if (frameWidth_ <= 0) return;
  // The slice starts at frameWidth_ × frame_ in the strip, so with 12-pixel frames frame 3 is
  // copied from x = 36; the height is the client's height.
  dc.BitBlt(0, 0, frameWidth_, client.bottom, frames_.front(), frameWidth_ * frame_, 0);
}

void CSkinScrollInfoObject::Setup(const RECT& rect, const CBitmap& mainPicture) {
  SetBackground(CutFromPicture(mainPicture, rect));
  // The font's height is the rectangle's height, so an element from y = 10 to 24 gets a 14-pixel
  // font.
  SetTextFont(platform::ui::FontForFace("宋体", rect.bottom - rect.top));
}

void CSkinFrequencyObject::Setup(const RECT& rect, const CBitmap& mainPicture) {
  SetBackground(CutFromPicture(mainPicture, rect));
}

}  // namespace varnamp
