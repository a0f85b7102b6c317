// The track bar whose channel and thumb are bitmaps.
#pragma once

#include "platform/ui/slider_ctrl.h"

namespace toolkit {
// The channel rectangle the bitmap covers, from the one the track bar reports.
RECT SkinChannelRect(RECT rc, int minimum, int maximum, bool narrowerThanHigh);
// The selection part over an adjusted channel; along the slider's axis.
RECT SkinSelectionRect(const RECT& channel, int minimum, int maximum, int start, int end, bool narrowerThanHigh);
}  // namespace toolkit

class CSkinSlider : public CSliderCtrl {
 public:
  enum Image { kChannel, kChannelSelection, kChannelDisabled, kThumb, kThumbPressed, kThumbDisabled };
  void SetBitmap(Image which, CBitmap bitmap) { bitmaps_[which] = std::move(bitmap); }

 protected:
  DWORD OnCustomDraw(SliderCustomDraw& draw) override;

 private:
  CBitmap bitmaps_[6];
  bool drawDisabled_ = false;
  bool thumbPressed_ = false;
};
