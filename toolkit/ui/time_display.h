// A short text (a play time) drawn with digit cells cut from a bitmap strip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace toolkit {
// Cell index per character: digits 0..9, ':' 10, '-' 11, anything else 12.
std::vector<int> TimeDisplayCells(std::string_view text);
}  // namespace toolkit

class CTimeDisplay : public CWnd {
 public:
  void SetText(const std::string& text);
  const std::string& GetText() const { return text_; }
  void SetMetrics(int cellWidth, int second) { cellWidth_ = cellWidth; second_ = second; }
  void SetRenderMode(const std::string& style) { renderMode_ = style == "x-ray" ? 1 : 0; }
  int RenderMode() const { return renderMode_; }
  void SetGlyphs(CBitmap strip) { glyphs_ = std::move(strip); }
  void SetBackground(CBitmap background) { background_ = std::move(background); }

 protected:
  void PreSubclassWindow() override;
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnPaint(CDC& dc) override;

 private:
  std::string text_;
  int cellWidth_ = 0;
  int second_ = 0;
  int renderMode_ = 0;
  CBitmap glyphs_;
  CBitmap background_;
};
