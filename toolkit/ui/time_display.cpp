/*
 * Turns a time text into glyph cell indexes and paints them. SetText stores the text and repaints
 * only when it changes. OnPaint copies the background into a memory DC, then copies one
 * cellWidth_-wide slice of the glyph strip per cell, from left to right.
 */
#include "toolkit/ui/time_display.h"

#include <QString>

#include "platform/ui/memory_dc.h"

namespace toolkit {
std::vector<int> TimeDisplayCells(std::string_view text) {
  std::vector<int> cells;
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (const QChar c : s) {
    // A character outside the BMP is two UTF-16 units. Skipping the low surrogate leaves the high
    // one, which maps to 12, so the character takes one cell.
    if (c.isLowSurrogate()) continue;  // one cell per character
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') cells.push_back(u - u'0');
    else if (u == u':') cells.push_back(10);
    else if (u == u'-') cells.push_back(11);
    else cells.push_back(12);
  }
  return cells;
}
}  // namespace toolkit

void CTimeDisplay::SetText(const std::string& text) {
  if (text == text_) return;  // nothing to repaint
  text_ = text;
  RedrawWindow();
}

void CTimeDisplay::PreSubclassWindow() { ownerPaints_ = true; }

void CTimeDisplay::OnPaint(CDC& target) {
  RECT rc;
  GetClientRect(&rc);
  CMemoryDC dc(&target, rc);
  dc.BitBlt(0, 0, rc.right, rc.bottom, background_, 0, 0);
  const std::vector<int> cells = toolkit::TimeDisplayCells(text_);
  for (std::size_t i = 0; i < cells.size(); ++i)
    dc.BitBlt(static_cast<int>(i) * cellWidth_, 0, cellWidth_, rc.bottom, glyphs_, cells[i] * cellWidth_, 0);
}
