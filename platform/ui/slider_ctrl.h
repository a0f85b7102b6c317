// Our own track bar: range, position, selection, ticks, a channel and a thumb, with
// custom-draw stages so an owner can paint any part. Geometry and stages are written
// down in docs/architecture/ui.md.
#pragma once

#include "platform/ui/window.h"

constexpr WORD TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBPOSITION = 4,
               TB_THUMBTRACK = 5, TB_TOP = 6, TB_BOTTOM = 7, TB_ENDTRACK = 8;

// Custom-draw stages and parts.
constexpr DWORD CDDS_PREPAINT = 0x0001;
constexpr DWORD CDDS_ITEMPREPAINT = 0x10001;
constexpr DWORD TBCD_TICS = 1, TBCD_THUMB = 2, TBCD_CHANNEL = 3;
constexpr DWORD CDRF_DODEFAULT = 0x00, CDRF_SKIPDEFAULT = 0x04, CDRF_NOTIFYITEMDRAW = 0x20;
constexpr UINT CDIS_SELECTED = 0x0001;

struct SliderCustomDraw {
  DWORD drawStage = 0;
  DWORD itemSpec = 0;  // TBCD_* in the item stage
  UINT itemState = 0;  // CDIS_SELECTED while the thumb is pressed
  RECT rc{};
  CDC* dc = nullptr;
};

namespace platform::ui {
struct SliderGeometry {
  RECT channel{};
  RECT thumb{};
};
// Channel and thumb of a track bar of the given client size.
SliderGeometry ComputeSliderGeometry(int width, int height, bool vertical, int minimum, int maximum, int pos);
// The position a point on the axis stands for (clamped to the range).
int SliderPosFromPoint(int width, int height, bool vertical, int minimum, int maximum, POINT point);
}  // namespace platform::ui

class CSliderCtrl : public CWnd {
 public:
  bool Create(CWnd* parent, const RECT& rect, UINT id, bool vertical = false);
  QWidget* CreateFromTemplate(const DialogControl& control, QWidget* parent) override;
  void SetRange(int minimum, int maximum, bool redraw = true);
  int GetRangeMin() const { return min_; }
  int GetRangeMax() const { return max_; }
  void SetPos(int pos);
  int GetPos() const { return pos_; }
  void SetSelection(int start, int end);
  void GetSelection(int& start, int& end) const { start = selStart_; end = selEnd_; }
  void SetPageSize(int size) { page_ = size; }
  void SetTicFreq(int frequency) { ticFreq_ = frequency; Invalidate(); }
  bool IsVertical() const { return vertical_; }
  void GetChannelRect(RECT* rect) const;
  bool IsThumbPressed() const { return dragging_; }

 protected:
  // Called for each stage of painting; the default asks for nothing.
  virtual DWORD OnCustomDraw(SliderCustomDraw& draw);
  void PreSubclassWindow() override;
  void OnPaint(CDC& dc) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;

 private:
  void DrawDefault(CDC& dc, DWORD part, const RECT& rc);
  void Notify(WORD code);
  platform::ui::SliderGeometry Geometry() const;

  bool vertical_ = false;
  int min_ = 0, max_ = 100, pos_ = 0;
  int selStart_ = 0, selEnd_ = 0;
  int page_ = 10;
  int ticFreq_ = 0;
  bool dragging_ = false;
};
