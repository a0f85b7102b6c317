/*
 * Handles Alt+letter mnemonics by searching the dialog's template in order and acting on the first
 * control that matches. A marked label or group box passes the focus to the next usable control
 * that is not a label. Any other control is clicked if it is a Qt button, or otherwise sent a
 * BN_CLICKED command.
 */
#include "platform/ui/dialog_mnemonics.h"

#include <cctype>
#include <string>

#include <QAbstractButton>
#include <QKeyEvent>

#include "platform/ui/dialog.h"

namespace platform::ui {
namespace {

bool IsLabel(ControlKind kind) {
  return kind == ControlKind::Text || kind == ControlKind::CenterText || kind == ControlKind::RightText ||
         kind == ControlKind::GroupBox;
}

CWnd* UsableControl(const CDialog& dialog, int id) {
  // A non-positive id, a missing widget, or a hidden or disabled widget counts as unusable.
  if (id <= 0) return nullptr;
  CWnd* control = dialog.GetDlgItem(static_cast<UINT>(id));
  QWidget* widget = control != nullptr ? control->Widget() : nullptr;
  return widget != nullptr && widget->isVisible() && widget->isEnabled() ? control : nullptr;
}

void Press(CDialog& dialog, CWnd& control, int id) {
  if (auto* button = qobject_cast<QAbstractButton*>(control.Widget())) {
    // A push button is clicked without moving the focus.
    if (button->isCheckable()) button->setFocus(Qt::ShortcutFocusReason);
    button->click();
    return;
  }
  dialog.SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control.GetSafeHwnd()));
}

}  // namespace

char MnemonicOf(std::string_view text) {
  // The first single '&' decides: in "开始转换(&S)" the next byte gives 'S', "a&&b" gives 0, and a
  // trailing '&' is never read as a marker.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i + 1]);
    return std::isalnum(c) ? static_cast<char>(std::toupper(c)) : 0;
  }
  return 0;
}

bool PressDialogMnemonic(CDialog& dialog, const QKeyEvent& key) {
  // Accepts Alt alone or together with Shift or the keypad flag; Ctrl or Meta together with Alt
  // rejects the key.
  if ((key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::AltModifier) return false;
  const int code = key.key();
  const bool letter = (code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9);
  if (!letter) return false;
  const char wanted = static_cast<char>(code);  // Qt's key codes of letters and digits are their ASCII
  const auto& controls = dialog.Template().controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const DialogControl& c = controls[i];
    if (IsLabel(c.kind)) {
      if (MnemonicOf(c.text) != wanted) continue;
      // A marked label hands the focus to the next control that can take it.
      for (std::size_t next = i + 1; next < controls.size(); ++next) {
        if (IsLabel(controls[next].kind)) continue;
        if (CWnd* target = UsableControl(dialog, controls[next].id)) {
          target->SetFocus();
          return true;
        }
      }
      // A marked label with no usable control after it does not end the search, so later controls
      // may still match.
      continue;
    }
    CWnd* control = UsableControl(dialog, c.id);
    if (control == nullptr) continue;
    const std::string text = control->GetWindowText();  // a plain owner-drawn control has only its template's
    // A non-empty window text wins over the template text.
    if (MnemonicOf(text.empty() ? c.text : text) != wanted) continue;
    Press(dialog, *control, c.id);
    return true;
  }
  return false;
}

}  // namespace platform::ui
