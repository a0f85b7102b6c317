/*
 * Gives the main form's pages access to its controls by resource id. Each method looks the control
 * up with GetDlgItem and does nothing, or returns empty or false, when the id has no control or
 * the widget is not the expected Qt button type. Menu captions are changed by a recursive walk
 * over the form's menu bar.
 */
#include "programs/varnripper/ui/form_controls.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>

#include "platform/ui/menu.h"
#include "platform/ui/resources.h"

namespace varnripper {
namespace {

// The caption of the command item `id` in `menu` or its pop-ups.
bool SetItemText(const HMENU& menu, UINT id, const std::string& text) {
  // Searches depth-first, so a pop-up's items are checked before the next sibling. The first
  // command item with the id gets the text and the search stops, so a duplicated id changes only
  // its first occurrence. A pop-up entry's own caption is never changed, even when its id matches.
  if (!menu) return false;
  for (MenuItem& item : menu->items) {
    if (item.sub ? SetItemText(item.sub, id, text) : item.id == id) {
      if (!item.sub) item.text = text;
      return true;
    }
  }
  return false;
}

}  // namespace

// Loads the bitmap by id and sets it as the button's icon. Nothing happens unless the control is a
// Qt button.
void TFormControls::SetButtonImage(int id, int bitmapId) {
  if (CWnd* control = form_.GetDlgItem(static_cast<UINT>(id)))
    if (auto* button = qobject_cast<QAbstractButton*>(control->Widget()))
      button->setIcon(QIcon(QPixmap::fromImage(platform::ui::LoadBitmapResource(bitmapId))));
}

void TFormControls::SetMenuText(UINT id, const std::string& text) {
  if (CMenu* menu = form_.GetMenu()) SetItemText(menu->GetSafeHmenu(), id, text);
}

void TFormControls::SetText(int id, const std::string& text) {
  if (CWnd* control = form_.GetDlgItem(static_cast<UINT>(id))) control->SetWindowText(text);
}

// Returns empty text for a missing control.
std::string TFormControls::Text(int id) const {
  CWnd* control = form_.GetDlgItem(static_cast<UINT>(id));
  return control ? control->GetWindowText() : std::string();
}

void TFormControls::Enable(int id, bool enabled) {
  if (CWnd* control = form_.GetDlgItem(static_cast<UINT>(id))) control->EnableWindow(enabled);
}

void TFormControls::Show(int id, bool visible) {
  if (CWnd* control = form_.GetDlgItem(static_cast<UINT>(id))) control->ShowWindow(visible);
}

// Returns false both for a missing control and for one that is not a button, so callers cannot
// tell "unchecked" from "absent".
bool TFormControls::Checked(int id) const {
  CWnd* control = form_.GetDlgItem(static_cast<UINT>(id));
  auto* button = control ? qobject_cast<QAbstractButton*>(control->Widget()) : nullptr;
  return button && button->isChecked();
}

void TFormControls::SetChecked(int id, bool checked) {
  if (CWnd* control = form_.GetDlgItem(static_cast<UINT>(id)))
    if (auto* button = qobject_cast<QAbstractButton*>(control->Widget())) button->setChecked(checked);
}

}  // namespace varnripper
