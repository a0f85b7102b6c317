// The element objects of an audio skin: child windows that take their pictures from the
// skin, keep their line's NAME and index, and report to the skinned window that holds them.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/window.h"
#include "programs/varnamp/ui/ScrollTextButton.h"
#include "programs/varnamp/ui/SpectrumDisplay.h"
#include "toolkit/ui/skin_button.h"
#include "toolkit/ui/time_display.h"

namespace varnamp {

class CSkinHostDialog;

// NAME and index of an element's line.
struct SkinElementIdentity {
  std::string name;
  int index = 0;
};

class CSkinButtonObject : public CSkinButton, public SkinElementIdentity {
 protected:
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
};

class CSkinSliderObject : public CSkinProgressBar, public SkinElementIdentity {
 protected:
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
};

class CSkinTimerObject : public CTimeDisplay, public SkinElementIdentity {};

// An indicator: frames as separate pictures (list mode) or one strip of frames side by side.
class CSkinImageInfoObject : public CWnd, public SkinElementIdentity {
 public:
  CSkinImageInfoObject() { ownerPaints_ = true; }
  void SetFrames(std::vector<CBitmap> frames) { frames_ = std::move(frames); }
  void SetStrip(CBitmap strip, int frameWidth);
  void SetFrame(int frame);
  int GetFrame() const { return frame_; }

 protected:
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& dc) override;

 private:
  std::vector<CBitmap> frames_;
  bool listMode_ = true;
  int frameWidth_ = 0;
  int frame_ = 0;
};

class CSkinScrollInfoObject : public CScrollTextButton, public SkinElementIdentity {
 public:
  // Background cut from the main picture at the element's rectangle; a "宋体" font of the
  // element's height.
  void Setup(const RECT& rect, const CBitmap& mainPicture);
};

class CSkinFrequencyObject : public CSpectrumDisplay, public SkinElementIdentity {
 public:
  void Setup(const RECT& rect, const CBitmap& mainPicture);
};

// The part of a whole-window picture under an element.
CBitmap CutFromPicture(const CBitmap& picture, const RECT& rect);

}  // namespace varnamp
