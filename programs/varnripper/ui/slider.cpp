/*
 * Draws and drives a custom slider: TSliderModel keeps the geometry, value and stepping, and this
 * code turns them into pictures and handles the mouse and keys. Rebuild asks the model for the
 * layout and ruler pieces, builds the ruler image from the ruler bitmap, and hands the thumb image
 * to a child TSliderThumb window. MoveThumb then places that child at the value's position.
 * Presses on the thumb pass through TSliderThumb into ThumbPressed, ThumbDragged and
 * ThumbReleased, which open and close the model's seeking state. Presses on the track step once at
 * once and again on each repeat-timer tick.
 */
#include "programs/varnripper/ui/slider.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/ui/resources.h"
#include "platform/ui/win_defs.h"
#include "programs/varnripper/ui/resource_ids.h"

namespace varnripper {
namespace {
constexpr UINT kRepeatTimer = 1;
// Interval between repeated steps while the track is held down.
constexpr UINT kRepeatMs = 400;
// Background fill for the ruler. WithoutColour later turns every pixel of exactly this RGB
// transparent, so ruler-bitmap pixels of this colour vanish too.
const QColor kRulerTransparent(128, 128, 0);  // olive

// Returns an ARGB copy in which pixels that match colour in RGB, with alpha ignored, become 0
// (transparent). For example, 0xFF808000 matches olive (128,128,0) and becomes 0x00000000.
QImage WithoutColour(const QImage& image, const QColor& colour) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = colour.rgb();
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
  }
  return out;
}
// Notes the screen position of every mouse event of a window before the window sees it.
class PointerFollower : public QObject {
 public:
  // onScreen_ is a reference, so the QPointF it writes must outlive the filter; TSliderThumb
  // passes its own member.
  PointerFollower(QObject* parent, QPointF& onScreen) : QObject(parent), onScreen_(onScreen) {}
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
        onScreen_ = static_cast<QMouseEvent*>(event)->globalPosition();
        break;
      default:
        break;
    }
    // Returning false lets the window still handle the event as usual.
    return false;
  }

 private:
  QPointF& onScreen_;
};
}  // namespace

TSlider::TSlider() {
  // The six bitmaps come from consecutive resource ids starting at IDB_SLIDER_FIRST, in the index
  // order that kImageCount documents.
  for (int i = 0; i < kImageCount; ++i) images_[static_cast<std::size_t>(i)] = platform::ui::LoadBitmapResource(IDB_SLIDER_FIRST + i);
}

QWidget* TSlider::CreateFromTemplate(const DialogControl&, QWidget* parent) {
  auto* widget = new QWidget(parent);
  // StrongFocus lets a click or Tab give the slider focus, so OnKeyDown and the focus rectangle
  // can work.
  widget->setFocusPolicy(Qt::StrongFocus);
  widget->setCursor(Qt::ArrowCursor);
  return widget;
}

void TSlider::PreSubclassWindow() {
  ownerPaints_ = true;  // the ruler, points and focus rectangle are ours to draw
  // The thumb window must exist before Rebuild, because MoveThumb only places the thumb when it
  // has a widget.
  thumb_.Create();
  Rebuild();
}

void TSlider::SetImage(int index, const QImage& image) {
  // Out-of-range indices are ignored, and a null image restores the built-in bitmap for that
  // index.
  if (index < 0 || index >= kImageCount) return;
  images_[static_cast<std::size_t>(index)] =
      image.isNull() ? platform::ui::LoadBitmapResource(IDB_SLIDER_FIRST + index) : image;
  Rebuild();
}

void TSlider::SetValue(int value) {
  const int before = model_.Value();
  model_.SetValue(value);
  MoveThumb();
  // OnChange fires only when the stored value actually differs, so setting the current value again
  // is silent.
  if (model_.Value() != before && OnChange) OnChange();
}

void TSlider::SetMaxValue(int value) {
  // Unlike SetValue, this never calls OnChange, even if the model's value changes.
  model_.SetMaxValue(value);
  MoveThumb();
}

void TSlider::SetIncrement(int value) {
  model_.SetIncrement(value);
  MoveThumb();
}

QImage TSlider::ThumbImage() const {
  const bool horizontal = model_.Orientation() == TSliderOrientation::soHorizontal;
  // Bitmap choice by orientation and press state: horizontal uses 0, or 5 when pressed; vertical
  // uses 2, or 4 when pressed.
  const QImage& image = images_[horizontal ? (pressed_ ? 5 : 0) : (pressed_ ? 4 : 2)];
  // Unless thumbStates_ is 1, each bitmap holds two frames side by side, and the pressed state
  // takes the right half. For example, a 40-pixel bitmap gives a 20-pixel thumb copied from x 0 or
  // x 20.
  if (thumbStates_ == 1) return image;
  const int width = image.width() / 2;
  return image.copy(pressed_ ? width : 0, 0, width, image.height());
}

void TSlider::Rebuild() {
  // Without a widget there is no size to lay out. PreSubclassWindow and OnSize call this again
  // once one exists.
  if (!Widget()) return;
  const bool horizontal = model_.Orientation() == TSliderOrientation::soHorizontal;
  const QImage& rulerImage = images_[horizontal ? 1 : 3];
  const QImage thumb = ThumbImage();
  model_.SetGeometry({Widget()->width(), Widget()->height()}, {rulerImage.width(), rulerImage.height()},
                     {thumb.width(), thumb.height()});
  const SliderLayout& layout = model_.Layout();
  // The ruler image is at least 1 x 1 so that an empty layout still yields a valid image.
  ruler_ = QImage(std::max(1, layout.ruler.width), std::max(1, layout.ruler.height), QImage::Format_ARGB32);
  ruler_.fill(kRulerTransparent);
  QPainter p(&ruler_);
  // Each piece copies length pixels, starting at source in the ruler bitmap, to destination along
  // the track axis, at the bitmap's full height (horizontal) or full width (vertical).
  for (const RulerPiece& piece : model_.Pieces()) {
    if (horizontal)
      p.drawImage(QPoint(piece.destination, 0), rulerImage, QRect(piece.source, 0, piece.length, rulerImage.height()));
    else
      p.drawImage(QPoint(0, piece.destination), rulerImage, QRect(0, piece.source, rulerImage.width(), piece.length));
  }
  p.end();
  // Painting over an olive fill and then keying out olive leaves the uncovered parts transparent.
  ruler_ = WithoutColour(ruler_, kRulerTransparent);
  // The thumb gets its image before MoveThumb reads that image's size.
  thumb_.SetImage(thumb);
  MoveThumb();
}

void TSlider::MoveThumb() {
  // While seeking, the drag sets thumbPosition_, so the value's position is not forced on the
  // thumb. Otherwise the thumb snaps to the value.
  if (!model_.CurrentlySeeking()) thumbPosition_ = model_.PositionOfValue(model_.Value());
  if (thumb_.Widget()) {
    const SliderLayout& layout = model_.Layout();
    const QSize size = thumb_.Image().size();
    if (model_.Orientation() == TSliderOrientation::soHorizontal)
      thumb_.MoveWindow(thumbPosition_, layout.thumbY, size.width(), size.height());
    else
      thumb_.MoveWindow(layout.thumbX, thumbPosition_, size.width(), size.height());
  }
  Invalidate();
}

void TSlider::Paint(QPainter& p) {
  const SliderLayout& layout = model_.Layout();
  const bool horizontal = model_.Orientation() == TSliderOrientation::soHorizontal;
  p.drawImage(QPoint(layout.rulerX, layout.rulerY), ruler_);
  if (model_.Options().showPoints) {
    for (const SliderTick& tick : model_.Ticks()) {
      // Long ticks are 4 pixels and short ones 3, each one pixel thick, running from pointsTop or
      // pointsLeft across the track.
      const int length = tick.isLong ? 4 : 3;
      if (horizontal)
        p.fillRect(QRect(tick.position, layout.pointsTop, 1, length), Qt::black);
      else
        p.fillRect(QRect(layout.pointsLeft, tick.position, length, 1), Qt::black);
    }
  }
  if (model_.Options().showFocus && focused_) {
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen, drawRect covers one pixel past the rectangle's right and bottom, so
    // this inset leaves two clear pixels on every side.
    p.drawRect(Widget()->rect().adjusted(2, 2, -3, -3));
  }
}

void TSlider::OnPaint(CDC& dc) {
  if (dc.Painter()) Paint(*dc.Painter());
}

// Gives the same picture as the screen: background, ruler, ticks and focus rectangle, then the
// thumb. The thumb is a separate child window that Paint does not draw, so it is added here at
// that window's position.
QImage TSlider::Render() {
  QImage image(Widget()->size(), QImage::Format_ARGB32);
  image.fill(Widget()->palette().window().color());
  QPainter p(&image);
  Paint(p);
  if (thumb_.Widget()) p.drawImage(thumb_.Widget()->pos(), thumb_.Image());  // the child window on top
  return image;
}

void TSlider::StepTowards(POINT point) {
  const bool horizontal = model_.Orientation() == TSliderOrientation::soHorizontal;
  // Step up when the point is right of the thumb on a horizontal slider, or above it on a vertical
  // one.
  const bool up = horizontal ? point.x > thumbPosition_ : point.y < thumbPosition_;
  // Once the repeating press has carried the thumb past the held point, the side no longer matches
  // the side chosen at the press. Stepping then stops instead of swinging back and forth.
  if (up != pressUp_) return;  // the pointer passed the thumb
  if (up) model_.StepUp();
  else model_.StepDown();
  MoveThumb();
  // OnChange is called after every step, even when the value could not move further.
  if (OnChange) OnChange();
}

void TSlider::ThumbPressed(POINT point) {
  SetFocus();
  const bool horizontal = model_.Orientation() == TSliderOrientation::soHorizontal;
  // grab_ is the pointer's offset from the thumb's leading edge, so the thumb moves by the
  // pointer's travel instead of jumping. For example, a press at x 57 on a thumb at 50 stores 7,
  // and a later x 80 asks for position 73.
  grab_ = horizontal ? point.x - thumbPosition_ : point.y - thumbPosition_;
  pressed_ = true;
  Rebuild();  // the pressed thumb image
  // Seeking starts only after Rebuild, so Rebuild's MoveThumb still places the thumb at the
  // value's position before the drag takes over.
  model_.BeginSeeking();
}

void TSlider::ThumbDragged(POINT point) {
  if (!pressed_) return;
  const bool horizontal = model_.Orientation() == TSliderOrientation::soHorizontal;
  const int before = model_.Value();
  // DragTo turns the requested position into the thumb's position. Any value change is then read
  // back from the model.
  thumbPosition_ = model_.DragTo((horizontal ? point.x : point.y) - grab_);
  MoveThumb();
  if (model_.Value() != before && OnChange) OnChange();
}

void TSlider::ThumbReleased() {
  if (!pressed_) return;
  pressed_ = false;
  // EndSeeking must come before Rebuild, because MoveThumb leaves thumbPosition_ alone while the
  // model is seeking.
  model_.EndSeeking();
  Rebuild();  // the normal thumb image, at the value's position
  if (OnStopTracking) OnStopTracking();
}

void TSlider::OnLButtonDown(UINT, POINT point) {
  SetFocus();
  const bool horizontal = model_.Orientation() == TSliderOrientation::soHorizontal;
  trackPress_ = true;
  pressPoint_ = point;
  // The side of the thumb is fixed at the press, and StepTowards compares every later repeat
  // against it.
  pressUp_ = horizontal ? point.x > thumbPosition_ : point.y < thumbPosition_;
  // Capture keeps the mouse-up coming to the slider even when the pointer leaves it, so the repeat
  // timer is always killed.
  SetCapture();
  StepTowards(point);
  // One step happens at once; after that the timer repeats it every 400 ms while the button is
  // held.
  SetTimer(kRepeatTimer, kRepeatMs);
}

void TSlider::OnMouseMove(UINT, POINT point) {
  // Tracking the pointer lets each repeat step toward where it is now, not where the press began.
  if (trackPress_) pressPoint_ = point;
}

void TSlider::OnLButtonUp(UINT, POINT) {
  ReleaseCapture();
  if (trackPress_) {
    trackPress_ = false;
    KillTimer(kRepeatTimer);
  }
}

// ---- The thumb ---------------------------------------------------------------------------

void TSliderThumb::SetImage(const QImage& image) {
  image_ = image;
  if (Widget()) {
    Widget()->resize(image.size());
    Invalidate();
  }
}

void TSliderThumb::OnPaint(CDC& dc) {
  if (dc.Painter()) dc.Painter()->drawImage(QPoint(0, 0), image_);
}

void TSliderThumb::Create() {
  // The thumb starts as a 1 x 1 child of the slider; Rebuild's SetImage and MoveThumb give it its
  // real size and place.
  CreateWnd(&slider_, RECT{0, 0, 1, 1}, 0, true);
  // The filter is owned by the widget and updates pointerOnScreen_ before each mouse handler runs,
  // which InSlider depends on.
  if (QWidget* widget = Widget()) widget->installEventFilter(new PointerFollower(widget, pointerOnScreen_));
}

// The thumb moves under the pointer while it is dragged, so a point relative to it is no
// steady base: the slider's own point comes from the pointer's place on the screen.
POINT TSliderThumb::InSlider(POINT point) const {
  if (QWidget* slider = slider_.Widget()) {
    const QPoint p = slider->mapFromGlobal(pointerOnScreen_).toPoint();
    return POINT{p.x(), p.y()};
  }
  // The point relative to the thumb is used only when the slider has no widget to map into.
  return point;
}

void TSliderThumb::OnLButtonDown(UINT, POINT point) {
  // dragging_ guards the move and release handlers, so a release without a press on the thumb does
  // nothing.
  dragging_ = true;
  SetCapture();
  slider_.ThumbPressed(InSlider(point));
}

void TSliderThumb::OnMouseMove(UINT, POINT point) {
  if (dragging_) slider_.ThumbDragged(InSlider(point));
}

void TSliderThumb::OnLButtonUp(UINT, POINT) {
  if (!dragging_) return;
  dragging_ = false;
  ReleaseCapture();
  slider_.ThumbReleased();
}

void TSlider::OnTimer(UINT id) {
  // Ticks from other timer ids, or ticks that arrive after the button is released, are ignored.
  if (id == kRepeatTimer && trackPress_) StepTowards(pressPoint_);
}

BOOL TSlider::OnKeyDown(UINT key) {
  const bool horizontal = model_.Orientation() == TSliderOrientation::soHorizontal;
  const int before = model_.Value();
  // Home and End jump to the limits. Arrows act only along the slider's axis, so for example Left
  // on a vertical slider returns FALSE, as any other key does, and the key is left unhandled.
  switch (key) {
    case VK_HOME: model_.SetValue(model_.MinValue()); break;
    case VK_END: model_.SetValue(model_.MaxValue()); break;
    case VK_LEFT: if (horizontal) model_.StepDown(); else return FALSE; break;
    case VK_RIGHT: if (horizontal) model_.StepUp(); else return FALSE; break;
    case VK_UP: if (!horizontal) model_.StepUp(); else return FALSE; break;
    case VK_DOWN: if (!horizontal) model_.StepDown(); else return FALSE; break;
    default: return FALSE;
  }
  MoveThumb();
  if (model_.Value() != before && OnChange) OnChange();
  return TRUE;
}

// A resize changes the layout, so the ruler and the thumb are rebuilt.
void TSlider::OnSize(UINT, int, int) { Rebuild(); }

void TSlider::OnSetFocus() {
  focused_ = true;
  Invalidate();
}

void TSlider::OnKillFocus(CWnd*) {
  focused_ = false;
  Invalidate();
}

}  // namespace varnripper
