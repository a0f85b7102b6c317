// The twelve-position knob drawn from a strip of twelve frames.
#pragma once

#include <array>

#include "toolkit/ui/knob_geometry.h"
#include "toolkit/ui/skin_button.h"

// Skin button whose pos_ selects a frame column in strip_; enabled_ limits which positions mouse
// dragging may reach.
class CRoundSlider : public CSkinButton {
 public:
  // Every position starts enabled.
  CRoundSlider() { enabled_.fill(true); }

  void SetStrip(CBitmap strip) { strip_ = std::move(strip); }
  virtual bool SetPosFromPoint(POINT point);
  // Read only by the double-click handling.
  virtual void SetDefaultPos(int position) { defaultPos_ = position; }
  virtual void ComputeGeometry();
  int GetPos() const { return pos_; }
  void SetPos(int position);
  bool EnablePosition(int position, bool enabled);
  // Any out-of-range position reads as not enabled.
  bool IsPositionEnabled(int position) const {
    return position >= 0 && position < toolkit::kKnobPositions && enabled_[static_cast<std::size_t>(position)];
  }
  const toolkit::KnobGeometry& Geometry() const { return geometry_; }

 protected:
  void PreSubclassWindow() override;
  void DrawItem(const DrawItemInfo& info) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnLButtonDblClk(UINT flags, POINT point) override;

 private:
  CBitmap strip_;
  // Rebuilt by ComputeGeometry; it matches the window only after subclassing or a resize.
  toolkit::KnobGeometry geometry_;
  int pos_ = 0;
  std::array<bool, toolkit::kKnobPositions> enabled_{};
  int defaultPos_ = 0;
};
