// The on-screen display: one line of text in a corner of the video window's picture,
// hidden again after a number of one-second ticks.
#pragma once

#include <string>

#include <QFont>

#include "platform/ui/window.h"
#include "programs/varnplayer/core/osd_state.h"

class COsdWindow : public CWnd {
 public:
  static constexpr UINT kTimerId = 100;

  COsdWindow();
  // A hidden child of `parent`, 1 x 1 at the top left until a text places it.
  BOOL Create(CWnd* parent);
  // 0 while disabled or suspended; otherwise shows the text in the corner and returns 1.
  int ShowText(const std::string& text);
  // Control ids 100..103; another id only places the window again.
  void SetCorner(int id);
  void SetTextColor(COLORREF colour) { textColour_ = colour; }
  void SetBackColor(COLORREF colour) { backColour_ = colour; }
  void SetDelay(int ticks) { state_.SetDelay(ticks); }
  void SetFontFace(const std::string& face);
  void SetFontSize(int points);
  void Enable(int on) { state_.Enable(on != 0); }
  void Suspend();
  void Resume() { state_.Resume(); }
  // Places the window at its corner of `area` (parent client coordinates); 0 without a window.
  int PlaceAtCorner(const RECT& area);

  const varnplayer::COsdState& State() const { return state_; }
  int Corner() const { return corner_; }
  const QFont& Font() const { return font_; }
  int FontBuilds() const { return fontBuilds_; }

 protected:
  void OnPaint(CDC& dc) override;
  BOOL OnEraseBkgnd(CDC& dc) override;
  void OnTimer(UINT id) override;

 private:
  void RecreateFont();
  RECT ParentClientRect() const;

  varnplayer::COsdState state_;
  int corner_ = varnplayer::kOsdTopRight;
  std::string face_ = "宋体";
  int fontSize_ = 14;
  COLORREF textColour_ = RGB(0, 255, 0);
  COLORREF backColour_ = RGB(0, 0, 0);
  QFont font_;
  int fontBuilds_ = 0;
};
