// Bitmap-drawn controls of the skinned windows: the skin button and the percentage bar.
#pragma once

#include <array>
#include <string>

#include "platform/ui/button.h"

class CSkinButton : public CButton {
 public:
  enum ImageIndex { kNormal = 0, kOver = 1, kDown = 2, kDisabled = 3 };

  CSkinButton() = default;

  // Fills one set (0 or 1) of the four images; filling set 1 makes the button two-state.
  void SetBitmaps(int set, CBitmap normal, CBitmap over, CBitmap down, CBitmap disabled);
  CBitmap& Bitmap(int set, int image) { return bitmaps_[static_cast<std::size_t>(set & 1)][static_cast<std::size_t>(image & 3)]; }
  void SetState(int state);
  int GetState() const { return state_; }
  void ToggleState();
  bool HasSecondSet() const { return hasSecondSet_; }
  void SetTFlag(bool on) { tFlag_ = on; }
  bool IsHovering() const { return hover_; }
  // Shapes the window to the pixels of the picture's rectangle that have `colour`.
  bool SetMaskRegion(const std::string& pictureFile, int left, int top, int right, int bottom, COLORREF colour);
  // The image the button shows for an owner-draw state.
  int ImageFor(UINT odsState) const;

 protected:
  void PreSubclassWindow() override;
  void DrawItem(const DrawItemInfo& info) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnCaptureChanged(CWnd* newCapture) override;
  void OnKillFocus(CWnd* newFocus) override;
  // Clips to the window region when it is not a plain rectangle.
  void ClipToWindowRegion(CDC& dc) const;

  std::array<std::array<CBitmap, 4>, 2> bitmaps_;
  int state_ = 0;
  bool hasSecondSet_ = false;
  bool tFlag_ = false;
  bool hover_ = false;
};

class CSkinProgressBar : public CSkinButton {
 public:
  void SetPos(int value);
  int GetPos() const;
  void SetOffsetMode(int mode) { mode_ = (mode >= 0 && mode <= 2) ? mode : 0; }
  // Returns the previous orientation (non-zero horizontal, 0 vertical).
  int ExchangeSetting(int horizontal);
  bool IsDragging() const { return dragging_; }
  void SetThumb(CBitmap thumb, CBitmap pressedThumb);
  // Whole-bar images: the empty bar and the full bar.
  void SetBarBitmaps(CBitmap empty, CBitmap full);

 protected:
  void OnPaint(CDC& dc) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnLButtonDblClk(UINT flags, POINT point) override { OnLButtonDown(flags, point); }

 private:
  struct BarGeometryView;
  int ValueAt(POINT point) const;

  bool horizontal_ = true;
  int value_ = 0;
  int mode_ = 0;
  bool dragging_ = false;
  bool hasThumb_ = false;
  CBitmap thumb_;
  CBitmap pressedThumb_;
};
