// TSlider without a window: range, value and the geometry of ruler, thumb and points.
// The control (ui/Slider) paints and handles input with it.
#pragma once

#include <functional>
#include <vector>

namespace varnripper {

enum class TSliderOrientation { soHorizontal, soVertical };

struct TSliderOptions {
  bool showFocus = true;
  bool showPoints = true;
  bool smooth = true;
};

struct SliderSize {
  int width = 0;
  int height = 0;
};

// One copy from the ruler image to the built ruler, along the slider's axis.
struct RulerPiece {
  int source = 0;
  int length = 0;
  int destination = 0;
};

// The stretched ruler: image ends kept, the middle repeated.
std::vector<RulerPiece> RulerPieces(int rulerLength, int imageLength, int edgeSize);

struct SliderLayout {
  int rulerX = 0, rulerY = 0;       // ruler origin
  SliderSize ruler;                 // the built ruler
  int thumbX = 0, thumbY = 0;       // thumb at the minimum (horizontal) / fixed across (vertical)
  int pointsLeft = 0, pointsTop = 0, pointsRight = 0, pointsBottom = 0;
  int travel = 0;                   // ruler length - thumb length
};

struct SliderTick {
  int value = 0;
  int position = 0;  // along the axis, within the control
  bool isLong = false;
};

class TSliderModel {
 public:
  static constexpr int kInset = 1;

  std::function<void()> OnChange;

  // Geometry inputs.
  void SetGeometry(SliderSize control, SliderSize rulerImage, SliderSize thumb);
  const SliderLayout& Layout() const { return layout_; }
  TSliderOrientation Orientation() const { return orientation_; }
  void SetOrientation(TSliderOrientation orientation);
  // Accepted only when twice the value is less than the ruler image's length.
  bool SetEdgeSize(int value);
  std::vector<RulerPiece> Pieces() const;

  TSliderOptions& Options() { return options_; }
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Increment() const { return increment_; }
  int Value() const { return value_; }
  bool CurrentlySeeking() const { return seeking_; }
  void SetMinValue(int value);
  void SetMaxValue(int value);
  void SetIncrement(int value);
  // Ignored while the user drags.
  void SetValue(int value);
  void StepUp();
  void StepDown();

  // Axis position (left edge of the thumb, or its top when vertical) of a value.
  int PositionOfValue(int value) const;
  int ValueAtPosition(int position) const;
  // The user drags the thumb: returns the thumb position after clamping (and snapping).
  void BeginSeeking() { seeking_ = true; }
  int DragTo(int position);
  void EndSeeking() { seeking_ = false; }
  // The default points: none when the thumb cannot travel.
  std::vector<SliderTick> Ticks() const;

 private:
  void ApplyValue(int value);
  void Relayout();
  int ThumbLength() const;
  int RulerImageLength() const;

  TSliderOrientation orientation_ = TSliderOrientation::soHorizontal;
  TSliderOptions options_;
  SliderSize control_{140, 40};
  SliderSize rulerImage_;
  SliderSize thumb_;
  SliderLayout layout_;
  int edgeSize_ = 2;
  int min_ = 0, max_ = 100, increment_ = 10, value_ = 0;
  bool seeking_ = false;
};

}  // namespace varnripper
