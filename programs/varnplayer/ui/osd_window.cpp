/*
 * A mouse-transparent child window whose COsdState decides what is shown and for how long.
 * ShowText asks the state to take the text, starts a one-second timer, sizes the window around the
 * text at its corner and repaints. Each timer tick asks the state again, and when it reports the
 * text has run out, the window hides and the timer stops. Font face and size changes rebuild the
 * QFont only when the value really differs, and fontBuilds_ counts each rebuild.
 */
#include "programs/varnplayer/ui/osd_window.h"

#include <QFontMetrics>
#include <QWidget>

// Ten ticks of the one-second timer, until SetDelay changes it.
COsdWindow::COsdWindow() { state_.SetDelay(10); }

BOOL COsdWindow::Create(CWnd* parent) {
  // The OSD is laid over the parent's widget, so a parent without one fails with FALSE.
  if (parent == nullptr || parent->Widget() == nullptr) return FALSE;
  if (!CreateWnd(parent, RECT{0, 0, 1, 1}, 0, false)) return FALSE;
  // Clicks on the text go through to the video window beneath.
  Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
  RecreateFont();
  return TRUE;
}

void COsdWindow::RecreateFont() {
  font_ = QFont(QString::fromStdString(face_));
  // A zero or negative size falls back to 1 point, since a QFont point size must be positive.
  font_.setPointSize(fontSize_ > 0 ? fontSize_ : 1);
  ++fontBuilds_;
}

void COsdWindow::SetFontFace(const std::string& face) {
  if (face == face_) return;
  face_ = face;
  RecreateFont();
}

void COsdWindow::SetFontSize(int points) {
  if (points == fontSize_) return;
  fontSize_ = points;
  RecreateFont();
}

RECT COsdWindow::ParentClientRect() const {
  RECT rect{};
  if (CWnd* parent = GetParent()) parent->GetClientRect(&rect);
  return rect;
}

int COsdWindow::ShowText(const std::string& text) {
  if (!state_.ShowText(text)) return 0;
  SetTimer(kTimerId, 1000);
  // The window is raised and shown only when placement succeeded; otherwise the text waits in the
  // state.
  if (PlaceAtCorner(ParentClientRect()) != 0) {
    Widget()->raise();
    ShowWindow(SW_SHOWNOACTIVATE);
  }
  Invalidate();
  return 1;
}

void COsdWindow::SetCorner(int id) {
  // Ids OsdCornerForId does not map keep the current corner, and the window is placed again either
  // way.
  corner_ = varnplayer::OsdCornerForId(id, corner_);
  PlaceAtCorner(ParentClientRect());
}

int COsdWindow::PlaceAtCorner(const RECT& area) {
  if (Widget() == nullptr) return 0;
  const QFontMetrics metrics(font_);
  const QString text = QString::fromStdString(state_.Text());
  const varnplayer::OsdPlacement placement = varnplayer::PlaceOsd(
      corner_, area.right - area.left, area.bottom - area.top, metrics.horizontalAdvance(text), metrics.height());
  MoveWindow(placement.x, placement.y, placement.width, placement.height, true);
  return 1;
}

void COsdWindow::Suspend() {
  ShowWindow(SW_HIDE);
  state_.Suspend();
}

// Skipping the erase is enough because OnPaint fills the whole client rectangle itself.
BOOL COsdWindow::OnEraseBkgnd(CDC&) { return TRUE; }

void COsdWindow::OnPaint(CDC& dc) {
  RECT rect;
  GetClientRect(&rect);
  dc.FillSolidRect(rect, backColour_);
  dc.SelectFont(font_);
  dc.SetTextColor(textColour_);
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(state_.Text(), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void COsdWindow::OnTimer(UINT id) {
  if (id != kTimerId) return;
  if (state_.Tick()) {
    ShowWindow(SW_HIDE);
    KillTimer(kTimerId);
  }
}
