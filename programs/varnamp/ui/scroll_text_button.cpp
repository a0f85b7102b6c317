/*
 * Draws one line of text over a background bitmap and, when the text is wider than the client
 * area, rotates it by whole characters on a timer. SetText decides whether scrolling is needed and
 * starts or stops the timer, Step advances the offset, and OnPaint draws the rotated text.
 */
#include "programs/varnamp/ui/scroll_text_button.h"

#include <QFontMetrics>

#include "platform/ui/win_defs.h"
#include "programs/varnamp/core/scroll_text.h"

namespace varnamp {

void CScrollTextButton::SetText(const std::string& text) {
  text_ = text;
  characters_ = CountCharacters(text_);
  RECT client;
  GetClientRect(&client);
  // The width is measured with font_ only here, so SetTextFont must come before SetText. For
  // example, 300 px of text in a 200 px client scrolls, while 150 px does not.
  const int width = QFontMetrics(font_).horizontalAdvance(QString::fromStdString(text_));
  const bool wasScrolling = scrolling_;
  scrolling_ = width > client.right - client.left;
  offset_ = 0;
  // The timer runs only while the text scrolls: a text that fits wakes nothing.
  if (scrolling_ && !wasScrolling) SetTimer(kScrollTimer, kScrollPeriodMs);
  if (!scrolling_ && wasScrolling) KillTimer(kScrollTimer);
  Invalidate();
}

void CScrollTextButton::Step() {
  if (!scrolling_) return;
  offset_ = NextScrollOffset(offset_, characters_);
  Invalidate();
}

void CScrollTextButton::OnTimer(UINT id) {
  if (id == kScrollTimer) Step();
}

void CScrollTextButton::OnPaint(CDC& dc) {
  RECT client;
  GetClientRect(&client);
  if (!background_.IsNull()) dc.BitBlt(0, 0, background_.Width(), background_.Height(), background_, 0, 0);
  dc.SelectFont(font_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(colour_);
  const std::string shown = scrolling_ ? RotateCharacters(text_, offset_) : text_;
  // DT_NOPREFIX keeps an ampersand as a literal character instead of an underline marker.
  dc.DrawText(shown, &client, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace varnamp
