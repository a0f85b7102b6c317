// A line of text over a piece of the skin that scrolls left by one whole character every
// 500 ms when it is wider than the control, as a closed loop. Its timer runs only then.
#pragma once

#include <string>

#include "platform/ui/window.h"

namespace varnamp {

class CScrollTextButton : public CWnd {
 public:
  static constexpr UINT kScrollTimer = 1;
  static constexpr UINT kScrollPeriodMs = 500;

  CScrollTextButton() { ownerPaints_ = true; }

  void SetBackground(CBitmap background) { background_ = std::move(background); }
  void SetTextFont(const QFont& font) { font_ = font; }
  const QFont& TextFont() const { return font_; }
  void SetTextColor(COLORREF colour) { colour_ = colour; }
  void SetText(const std::string& text);
  const std::string& GetText() const { return text_; }
  bool IsScrolling() const { return scrolling_; }
  int Offset() const { return offset_; }
  // One step of the timer (also what the timer runs).
  void Step();

 protected:
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& dc) override;
  void OnTimer(UINT id) override;

 private:
  CBitmap background_;
  QFont font_;
  COLORREF colour_ = RGB(12, 12, 12);
  std::string text_;
  int characters_ = 0;
  int offset_ = 0;
  bool scrolling_ = false;
};

}  // namespace varnamp
