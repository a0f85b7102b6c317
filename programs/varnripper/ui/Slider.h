// TSlider: a track drawn from a ruler bitmap with a thumb bitmap the user drags, with
// points, focus rectangle, keys and a repeating press on the track.
#pragma once

#include <array>
#include <functional>

#include <QImage>

#include "platform/ui/window.h"
#include "programs/varnripper/core/SliderModel.h"

namespace varnripper {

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
  void SetNumThumbStates(int states);
  int Value() const { return model_.Value(); }
  void SetValue(int value);
  void SetMaxValue(int value);
  void SetIncrement(int value);
  bool CurrentlySeeking() const { return model_.CurrentlySeeking(); }
  int ThumbPosition() const { return thumbPosition_; }
  // The slider drawn as it stands (tests, screenshots).
  QImage Render();

 protected:
  void OnPaint(CDC& dc) override;
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnTimer(UINT id) override;
  BOOL OnKeyDown(UINT key) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSetFocus() override;
  void OnKillFocus(CWnd* newFocus) override;

 private:
  void Rebuild();
  void MoveThumb();
  void Paint(QPainter& painter);
  QImage ThumbImage() const;
  bool OnThumb(POINT point) const;
  void StepTowards(POINT point);

  TSliderModel model_;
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
