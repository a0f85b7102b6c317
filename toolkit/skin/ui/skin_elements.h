// The element objects of a skinned window: thin subclasses of the toolkit's skin controls
// that remember their NAME and index and report what the user does to their host.
#pragma once

#include <string>
#include <vector>

#include "toolkit/ui/round_slider.h"
#include "toolkit/ui/skin_button.h"
#include "toolkit/ui/skin_slider.h"
#include "toolkit/ui/time_display.h"

namespace skin {

// NAME (function or indicator) and index (position in its kind's list).
class SkinElementIdentity {
 public:
  void SetIdentity(std::string name, int index) {
    name_ = std::move(name);
    index_ = index;
  }
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }

 private:
  std::string name_;
  int index_ = 0;
};

// The picture under `rect` of a whole-window picture (empty when the picture is).
CBitmap Crop(const CBitmap& picture, const RECT& rect);

}  // namespace skin

class CSkinButtonObject : public CSkinButton, public skin::SkinElementIdentity {
 public:
  // First-state images cut from the four whole-window pictures.
  void SetupFromSkin(const RECT& rect, const CBitmap& main, const CBitmap& over, const CBitmap& down,
                     const CBitmap& disabled);
  // Second-state images (a two-state button).
  void SetupFromFiles(CBitmap normal, CBitmap over, CBitmap down, CBitmap disabled);

 protected:
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
};

class CSkinTrackbarObject : public CSkinSlider, public skin::SkinElementIdentity {
 public:
  // Channel images cut from main, over and disabled; the thumb file cut into three rows.
  void Setup(const RECT& rect, const CBitmap& main, const CBitmap& over, const CBitmap& disabled,
             const CBitmap& thumb);
  bool IsDragging() const { return dragging_; }

 protected:
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;

 private:
  bool dragging_ = false;
};

class CSkinSliderObject : public CSkinProgressBar, public skin::SkinElementIdentity {
 public:
  // The empty bar cut from main, the filled bar from down; thumbs when given.
  void Setup(const RECT& rect, const CBitmap& main, const CBitmap& down);
  void Setup(const RECT& rect, const CBitmap& main, const CBitmap& down, CBitmap thumb1, CBitmap thumb2);

 protected:
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
};

class CSkinRoundSliderObject : public CRoundSlider, public skin::SkinElementIdentity {
 public:
  void Setup(CBitmap strip);

 protected:
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
};

class CSkinTimerObject : public CTimeDisplay, public skin::SkinElementIdentity {
 public:
  void Setup(const RECT& rect, const CBitmap& main, CBitmap digits);
};

// A static showing one of its frames: each frame its own bitmap (list mode), or one strip
// of frames side by side.
class CSkinImageListObject : public CWnd {
 public:
  CSkinImageListObject() { ownerPaints_ = true; }
  void SetListMode(int mode) { listMode_ = mode; }
  void SetFrameWidth(int width) { frameWidth_ = width; }
  void SetFrame(int index);
  int GetFrame() const { return frame_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  const CBitmap& Frame(int index) const { return frames_[static_cast<std::size_t>(index)]; }

 protected:
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& dc) override;
  std::vector<CBitmap> frames_;

 private:
  int listMode_ = 1;
  int frameWidth_ = 0;
  int frame_ = 0;
};

class CSkinImageInfoObject : public CSkinImageListObject, public skin::SkinElementIdentity {
 public:
  // The frames in order; a frame whose file did not load is an empty bitmap.
  void Setup(std::vector<CBitmap> frames) { frames_ = std::move(frames); }
};
