// Alt+letter presses the marked control of a dialog wherever the focus is.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_mnemonics.h"

namespace {

// Control ids of the template; the label has id -1, so only the five other controls can report a
// click.
constexpr int kEdit = 100, kOwnerDrawn = 101, kCheck = 102, kPlain = 103, kAfterLabel = 104;

// Three controls carry a single-ampersand mark (S, C and N on the label). The plain button's "&&"
// is a literal ampersand and gives no mnemonic, so Alt never reaches it.
DialogTemplate MnemonicTemplate() {
  DialogTemplate t;
  t.caption = "Mnemonics";
  t.cx = 200;
  t.cy = 120;
  t.controls = {
      {ControlKind::Edit, kEdit, "", 5, 5, 100, 12, CS_TABSTOP},
      {ControlKind::OwnerDrawButton, kOwnerDrawn, "开始转换(&S)", 5, 20, 60, 14, CS_TABSTOP},
      {ControlKind::CheckBox, kCheck, "关闭(&C)", 5, 40, 60, 12, CS_TABSTOP},
      {ControlKind::PushButton, kPlain, "Save && go", 5, 55, 60, 14, CS_TABSTOP},
      {ControlKind::Text, -1, "名称(&N):", 5, 75, 40, 10},
      {ControlKind::Edit, kAfterLabel, "", 50, 75, 100, 12, CS_TABSTOP},
  };
  return t;
}

// Records the id of every BN_CLICKED command before the default handling, so the test can check
// which controls the Alt letters pressed, and in what order.
class MnemonicDialog : public CDialog {
 public:
  MnemonicDialog() : CDialog(MnemonicTemplate(), nullptr) {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == BN_CLICKED) clicked.push_back(LOWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
  std::vector<int> clicked;
};

// MnemonicOf returns the upper-cased letter after a single '&'. A doubled "&&" is skipped as
// literal text, and a '&' at the end, with nothing after it, gives 0.
TEST(DialogMnemonics, MarkedLetters) {
  EXPECT_EQ(platform::ui::MnemonicOf("开始转换(&S)"), 'S');
  EXPECT_EQ(platform::ui::MnemonicOf("&open"), 'O');
  EXPECT_EQ(platform::ui::MnemonicOf("Save && go"), 0);
  EXPECT_EQ(platform::ui::MnemonicOf("A && &B"), 'B');
  EXPECT_EQ(platform::ui::MnemonicOf("end&"), 0);
}

// With the focus in a text field, Alt+S presses the owner-drawn button instead of typing "s".
TEST(DialogMnemonics, AltLetterPressesTheMarkedControlFromATextField) {
  platform::ui::EnsureApplication();
  MnemonicDialog dialog;
  std::string typed = "?";
  bool checked = false;
  bool labelMovedFocus = false;
  // The hook runs inside DoModal while the dialog is up. Results are copied into outer variables
  // before EndDialog, because afterwards the controls are no longer there to query.
  CDialog::SetModalHook([&](CDialog& d) {
    QWidget* edit = d.GetDlgItem(kEdit)->Widget();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
    typed = qobject_cast<QLineEdit*>(edit)->text().toStdString();
    checked = d.IsDlgButtonChecked(kCheck);
    QTest::keyClick(d.GetDlgItem(kCheck)->Widget(), Qt::Key_N, Qt::AltModifier);
    labelMovedFocus = d.Widget()->focusWidget() == d.GetDlgItem(kAfterLabel)->Widget();
    d.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  // Clears the hook so later modal dialogs in this program are not driven by it.
  CDialog::SetModalHook(nullptr);
  // Empty text shows that Alt+S and Alt+C were consumed as mnemonics rather than typed into the
  // edit.
  EXPECT_EQ(typed, "");
  EXPECT_EQ(dialog.clicked, (std::vector<int>{kOwnerDrawn, kCheck}));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(labelMovedFocus) << "a marked label gives the focus to the control after it";
}

}  // namespace
