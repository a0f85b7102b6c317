/*
 * Computes a slider's geometry and value mapping without any window. SetGeometry and
 * SetOrientation feed Relayout, which derives the ruler, thumb and point-area positions and the
 * thumb's travel. PositionOfValue and ValueAtPosition convert between values and axis pixels using
 * that travel. DragTo clamps a drag to the travel, maps it to a value and, unless smooth, snaps
 * the thumb onto that value. Every value change passes through ApplyValue, which clamps to
 * min..max and calls OnChange only when the value really changes.
 */
#include "programs/varnripper/core/slider_model.h"

#include <algorithm>
#include <cmath>

namespace varnripper {

// Splits a built ruler into copies from the image. Example: ruler 30, image 10, edge 2 gives M=6,
// first piece {0,8,0}, L=26, n=4, r=2, middles at destinations 8, 14 and 20, and last piece
// {6,4,26}, so 0..30 is covered. When L is shorter than M, n is 0 and the last piece lands at
// destination edgeSize, overlapping the first, so the pieces must be copied in order.
std::vector<RulerPiece> RulerPieces(int rulerLength, int imageLength, int edgeSize) {
  std::vector<RulerPiece> pieces;
  if (rulerLength <= 0 || imageLength <= 0) return pieces;
  const int middle = imageLength - 2 * edgeSize;  // M
  // The first piece is the left edge plus one middle copy, cut short when the ruler is shorter
  // than that.
  const int first = std::min(imageLength - edgeSize, rulerLength);
  pieces.push_back({0, first, 0});
  // An edge of half the image or more leaves no middle to repeat, so only the first piece is
  // drawn.
  if (middle <= 0) return pieces;
  const int stretched = rulerLength - 2 * edgeSize;  // L
  // A ruler shorter than both edges together keeps only the cut first piece.
  if (stretched < 0) return pieces;
  const int count = stretched / middle;  // n
  const int rest = stretched % middle;   // r
  // The loop starts at 1 because middle copy 0 is already part of the first piece.
  for (int i = 1; i < count; ++i) pieces.push_back({edgeSize, middle, edgeSize + i * middle});
  // The final r middle pixels and the right edge come from the image's tail, so the ruler always
  // ends with the image's right end.
  pieces.push_back({imageLength - edgeSize - rest, edgeSize + rest, edgeSize + count * middle});
  return pieces;
}

void TSliderModel::SetGeometry(SliderSize control, SliderSize rulerImage, SliderSize thumb) {
  control_ = control;
  rulerImage_ = rulerImage;
  thumb_ = thumb;
  Relayout();
}

void TSliderModel::SetOrientation(TSliderOrientation orientation) {
  orientation_ = orientation;
  Relayout();
}

bool TSliderModel::SetEdgeSize(int value) {
  // The limit uses the image length along the current orientation; equal values are also refused.
  // Pieces() reads edgeSize_ on demand, so no relayout is needed. Example: a 10-pixel image
  // accepts 0..4.
  if (value == edgeSize_ || value < 0 || 2 * value >= RulerImageLength()) return false;
  edgeSize_ = value;
  return true;
}

int TSliderModel::ThumbLength() const {
  return orientation_ == TSliderOrientation::soHorizontal ? thumb_.width : thumb_.height;
}

int TSliderModel::RulerImageLength() const {
  return orientation_ == TSliderOrientation::soHorizontal ? rulerImage_.width : rulerImage_.height;
}

std::vector<RulerPiece> TSliderModel::Pieces() const {
  const int length = orientation_ == TSliderOrientation::soHorizontal ? layout_.ruler.width : layout_.ruler.height;
  return RulerPieces(length, RulerImageLength(), edgeSize_);
}

void TSliderModel::Relayout() {
  SliderLayout l;
  if (orientation_ == TSliderOrientation::soHorizontal) {
    // The default 140-wide control gives a 138-wide ruler; travel is then 138 minus the thumb
    // width.
    l.ruler = {std::max(0, control_.width - 2 * kInset), rulerImage_.height};
    l.rulerX = l.rulerY = kInset;
    l.thumbX = kInset;
    // The thumb's bottom lands one pixel below the ruler's bottom edge, and the points area starts
    // exactly there (pointsTop).
    l.thumbY = l.ruler.height + kInset - thumb_.height + 1;
    l.pointsLeft = l.rulerX;
    l.pointsRight = l.rulerX + l.ruler.width;
    l.pointsTop = l.ruler.height + kInset + 1;
    l.pointsBottom = control_.height - 1;
    l.travel = l.ruler.width - thumb_.width;
  } else {
    l.ruler = {rulerImage_.width, std::max(0, control_.height - 2 * kInset)};
    // The narrower of ruler and thumb is centred across the wider one, so both share one axis.
    if (l.ruler.width < thumb_.width) {
      l.thumbX = l.thumbY = kInset;
      l.rulerX = (thumb_.width - l.ruler.width) / 2 + kInset;
      l.rulerY = kInset;
    } else {
      l.rulerX = l.rulerY = kInset;
      l.thumbX = (l.ruler.width - thumb_.width) / 2 + kInset;
      l.thumbY = kInset;
    }
    l.pointsTop = l.rulerY;
    l.pointsBottom = l.rulerY + l.ruler.height;
    // Points begin one pixel right of whichever is wider, the thumb or the ruler.
    l.pointsLeft = std::max(thumb_.width, l.ruler.width) + kInset + 1;
    l.pointsRight = control_.width - 1;
    l.travel = l.ruler.height - thumb_.height;
  }
  layout_ = l;
}

void TSliderModel::SetMinValue(int value) {
  // The minimum must stay more than one increment below the maximum; with max 100 and increment
  // 10, only values below 90 are taken. Re-applying the value may clamp it and fire OnChange.
  if (value >= max_ - increment_) return;
  min_ = value;
  ApplyValue(value_);
}

void TSliderModel::SetMaxValue(int value) {
  // The maximum must stay more than one increment above the minimum.
  if (value <= min_ + increment_) return;
  max_ = value;
  ApplyValue(value_);
}

void TSliderModel::SetIncrement(int value) {
  if (value <= 0 || value == increment_) return;
  increment_ = value;
  ApplyValue(value_);
}

void TSliderModel::SetValue(int value) {
  // While dragging, outside updates are dropped; DragTo calls ApplyValue directly, so the drag
  // still changes the value.
  if (seeking_) return;
  ApplyValue(value);
}

void TSliderModel::ApplyValue(int value) {
  // Clamping happens before the comparison, so an out-of-range request equal to the bound after
  // clamping fires nothing.
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  if (OnChange) OnChange();
}

// Steps move to increment multiples: with increment 10, 25 steps up to 30 and 30 steps down to 20.
// The result is clamped and ignored while seeking.
void TSliderModel::StepUp() { SetValue(increment_ * (value_ / increment_ + 1)); }
void TSliderModel::StepDown() { SetValue(increment_ * (value_ / increment_ - 1)); }

// Example: travel 118, range 0..100, value 50 gives a distance of 59, so position 60 when
// horizontal. Vertical positions count from the bottom, so the minimum sits at the lowest thumb
// position.
int TSliderModel::PositionOfValue(int value) const {
  const int travel = layout_.travel;
  int distance = 0;
  if (travel > 0 && max_ > min_)
    distance = static_cast<int>(std::lround(double(travel) * (std::clamp(value, min_, max_) - min_) / (max_ - min_)));
  if (orientation_ == TSliderOrientation::soHorizontal) return distance + kInset;
  return control_.height - distance - kInset - thumb_.height;
}

int TSliderModel::ValueAtPosition(int position) const {
  const int travel = layout_.travel;
  if (travel <= 0) return min_;
  const int distance = orientation_ == TSliderOrientation::soHorizontal ? position
                                                                        : control_.height - position - thumb_.height;
  // This is the inverse of PositionOfValue. Example: travel 118, range 0..100, position 70 gives
  // 69*100/118 = 58.47, rounded to 58. Without smooth and with increment 10, steps is cut down to
  // 50.
  const double x = double(distance - kInset) * (max_ - min_) / travel;
  const long steps = std::lround(x);
  const long value = options_.smooth ? steps + min_ : increment_ * (steps / increment_) + min_;
  return static_cast<int>(std::clamp<long>(value, min_, max_));
}

int TSliderModel::DragTo(int position) {
  const int travel = std::max(0, layout_.travel);
  int distance = orientation_ == TSliderOrientation::soHorizontal ? position
                                                                  : control_.height - position - thumb_.height;
  // These are the same bounds PositionOfValue produces for min and max: kInset up to
  // kInset+travel.
  distance = std::clamp(distance, kInset, kInset + travel);
  int clamped = orientation_ == TSliderOrientation::soHorizontal ? distance
                                                                 : control_.height - distance - thumb_.height;
  const int value = ValueAtPosition(clamped);
  // Without smooth, the returned position jumps to the snapped value's spot instead of following
  // the pointer.
  if (!options_.smooth) clamped = PositionOfValue(value);
  ApplyValue(value);
  return clamped;
}

std::vector<SliderTick> TSliderModel::Ticks() const {
  std::vector<SliderTick> ticks;
  const int range = max_ - min_;
  if (!options_.showPoints || layout_.travel <= 0 || range <= 0 || increment_ <= 0) return ticks;
  int step = increment_;
  // The tick step grows in multiples of the increment until ticks are at least 3 pixels apart.
  // Example: travel 118, range 100, increment 1 tries 1 (1.18 px) and 2 (2.36 px), then settles on
  // 3 (3.54 px).
  for (int factor = 2; step < range && double(layout_.travel) * step / range < 3; ++factor) step = increment_ * factor;
  // A long counter keeps value + step from overflowing int near INT_MAX. The max value gets a tick
  // only when the range is a multiple of the step.
  for (long value = min_; value <= max_; value += step) {
    const int v = static_cast<int>(value);
    // A tick sits at the thumb's centre for its value; ticks at min and max are long.
    ticks.push_back({v, PositionOfValue(v) + ThumbLength() / 2, v == min_ || v == max_});
  }
  return ticks;
}

}  // namespace varnripper
