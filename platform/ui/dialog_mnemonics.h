// Alt+letter in a dialog presses the control whose text marks that letter ("开始转换(&S)"),
// wherever the keyboard focus is, as the original dialog manager does: a button is clicked
// (a check box or radio button also takes the focus), a marked label gives the focus to the
// next control after it. Qt's own buttons do this through their shortcuts; this covers the
// rest (owner-drawn buttons, labels).
#pragma once

#include <string_view>

class CDialog;
class QKeyEvent;

namespace platform::ui {

// The marked letter of a control text in upper case ("&&" is a literal '&'); 0 when none.
char MnemonicOf(std::string_view text);

// True when the key was an Alt+letter that pressed or focused a control of the dialog.
bool PressDialogMnemonic(CDialog& dialog, const QKeyEvent& key);

}  // namespace platform::ui
