/*
 * Implements a button that is either a standard check box or radio button run by its Qt widget, or
 * a push button drawn by this class with its own press tracking. standard_ chooses the path: each
 * mouse handler hands the event to CWnd when it is set. For push buttons, tracking_ and pushed_
 * drive OnPaint, which fills a DrawItemInfo and calls the overridable DrawItem. BN_CLICKED goes to
 * the parent only when the left button is released while the pointer is still over the button.
 */
#include "platform/ui/button.h"

#include <QAbstractButton>

#include "platform/ui/dialog_template.h"

bool CButton::Create(const std::string& text, CWnd* parent, const RECT& rect, UINT id, bool defaultButton) {
  defaultButton_ = defaultButton;
  if (!CreateWnd(parent, rect, id, true)) return false;
  SetWindowText(text);
  return true;
}

QWidget* CButton::CreateFromTemplate(const DialogControl& control, QWidget* parent) {
  if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::RadioButton) {
    standard_ = true;
    QWidget* widget = platform::ui::MakeTemplateWidget(control, parent);
    Attach(widget, static_cast<UINT>(control.id));
    return widget;
  }
  defaultButton_ = control.kind == ControlKind::DefPushButton;
  // Push buttons from a template, default ones included, are made as owner-drawn widgets; the
  // caption is set from the unchanged control's text.
  DialogControl plain = control;
  plain.kind = ControlKind::OwnerDrawButton;
  QWidget* widget = platform::ui::MakeTemplateWidget(plain, parent);
  widget->setWindowTitle(QString::fromStdString(control.text));
  Attach(widget, static_cast<UINT>(control.id));
  return widget;
}

int CButton::GetCheck() const {
  auto* button = qobject_cast<QAbstractButton*>(Widget());
  // A widget that is not a QAbstractButton reads as unchecked.
  return button && button->isChecked() ? 1 : 0;
}

void CButton::SetCheck(int state) {
  if (auto* button = qobject_cast<QAbstractButton*>(Widget())) button->setChecked(state != 0);
}

void CButton::PreSubclassWindow() {
  // Checkable widgets count as standard even when they were not made from a template.
  if (standard_ || (qobject_cast<QAbstractButton*>(Widget()) && qobject_cast<QAbstractButton*>(Widget())->isCheckable())) {
    standard_ = true;
    return;
  }
  ownerPaints_ = true;
  // Click focus only, so tabbing does not stop on an owner-drawn button.
  Widget()->setFocusPolicy(Qt::ClickFocus);
}

void CButton::DrawItem(const DrawItemInfo& info) {
  CDC& dc = *info.dc;
  dc.FillSolidRect(info.rect, GetSysColor(COLOR_BTNFACE));
  dc.DrawEdge(info.rect, (info.state & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  RECT text = info.rect;
  // The pressed look shifts the text one pixel right and down.
  if (info.state & ODS_SELECTED) { text.left += 1; text.top += 1; text.right += 1; text.bottom += 1; }
  if (info.state & ODS_DISABLED) {
    dc.DrawEmbossedText(GetWindowText(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(GetWindowText(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void CButton::OnPaint(CDC& dc) {
  DrawItemInfo info;
  info.id = GetDlgCtrlID();
  GetClientRect(&info.rect);
  info.dc = &dc;
  if (pushed_) info.state |= ODS_SELECTED;
  if (!IsWindowEnabled()) info.state |= ODS_DISABLED;
  if (HasFocus()) info.state |= ODS_FOCUS;
  DrawItem(info);
}

void CButton::OnLButtonDown(UINT flags, POINT point) {
  if (standard_) return CWnd::OnLButtonDown(flags, point);
  if (!IsWindowEnabled()) return;
  tracking_ = true;
  pushed_ = true;
  SetFocus();
  RedrawWindow();
}

void CButton::OnLButtonDblClk(UINT flags, POINT point) {
  if (standard_) return CWnd::OnLButtonDblClk(flags, point);
  // The second press of a double click is handled as an ordinary press, so quick repeated clicks
  // each produce BN_CLICKED.
  CButton::OnLButtonDown(flags, point);
}

void CButton::OnMouseMove(UINT flags, POINT point) {
  if (standard_) return CWnd::OnMouseMove(flags, point);
  if (!tracking_) return;
  RECT rc;
  GetClientRect(&rc);
  const bool inside = point.x >= rc.left && point.x < rc.right && point.y >= rc.top && point.y < rc.bottom;
  // Redraws only when the pointer crosses the edge, not on every move.
  if (inside != pushed_) {
    pushed_ = inside;
    RedrawWindow();
  }
}

void CButton::OnLButtonUp(UINT flags, POINT point) {
  if (standard_) return CWnd::OnLButtonUp(flags, point);
  if (!tracking_) return;
  // Read before pushed_ is cleared; releasing outside the button ends tracking without a click.
  const bool click = pushed_;
  tracking_ = false;
  pushed_ = false;
  RedrawWindow();
  if (click) NotifyParent(BN_CLICKED);
}
