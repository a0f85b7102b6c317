// TSlider: a track drawn from a ruler bitmap with a thumb bitmap the user drags, with
// points, focus rectangle, keys and a repeating press on the track.
#pragma once

#include <array>
#include <functional>

#include <QImage>
#include <QPointF>

#include "platform/ui/window.h"
#include "programs/varnripper/core/slider_model.h"

namespace varnripper {

class TSlider;

// The thumb the user drags: a child window of the slider that shows the thumb image and
// hands its presses and moves to the slider.
class TSliderThumb : public CWnd {
 public:
  explicit TSliderThumb(TSlider& slider) : slider_(slider) {}
  // Makes the window (a child of the slider) and starts following the pointer's screen
  // position of its mouse events.
  void Create();
  // Shows `image` at the thumb's size.
  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }

 protected:
  void OnPaint(CDC& dc) override;
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;

 private:
  POINT InSlider(POINT point) const;

  TSlider& slider_;
  QImage image_;
  bool dragging_ = false;
  QPointF pointerOnScreen_;  // of the last mouse event
};

class TSlider : public CWnd {
 public:
  // Bitmaps 0-5: ImageHThumb, ImageHRuler, ImageVThumb, ImageVRuler, ImageVThumbPressed,
  // ImageHThumbPressed.
  static constexpr int kImageCount = 6;

  TSlider();
  QWidget* CreateFromTemplate(const DialogControl& control, QWidget* parent) override;

  std::function<void()> OnChange;
  std::function<void()> OnStopTracking;

  TSliderModel& Model() { return model_; }
  void SetImage(int index, const QImage& image);
  int Value() const { return model_.Value(); }
  void SetValue(int value);
  void SetMaxValue(int value);
  void SetIncrement(int value);
  bool CurrentlySeeking() const { return model_.CurrentlySeeking(); }
  TSliderThumb& Thumb() { return thumb_; }
  // The slider drawn as it stands (tests, screenshots).
  QImage Render();

 protected:
  void OnPaint(CDC& dc) override;
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnTimer(UINT id) override;
  void PreSubclassWindow() override;
  BOOL OnKeyDown(UINT key) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSetFocus() override;
  void OnKillFocus(CWnd* newFocus) override;

 private:
  void Rebuild();
  void MoveThumb();
  void Paint(QPainter& painter);
  QImage ThumbImage() const;
  void StepTowards(POINT point);
  // The thumb's press, drag and release, in the slider's coordinates.
  friend class TSliderThumb;
  void ThumbPressed(POINT point);
  void ThumbDragged(POINT point);
  void ThumbReleased();

  TSliderModel model_;
  TSliderThumb thumb_{*this};
  std::array<QImage, kImageCount> images_;
  QImage ruler_;
  int thumbStates_ = 2;
  bool pressed_ = false;
  bool focused_ = false;
  int grab_ = 0;
  int thumbPosition_ = 1;
  bool trackPress_ = false;
  bool pressUp_ = false;
  POINT pressPoint_{};
};

}  // namespace varnripper
