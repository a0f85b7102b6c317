/*
 * Registers a dialog and a menu resource, then creates the dialog and checks the menu bar in front
 * of its controls. The bar adds its height both to the dialog and to each control's position.
 * Changes made to the menu model through GetMenu reach the QMenu only when the popup's aboutToShow
 * fires. A triggered action posts WM_COMMAND, and the dialog records it in OnCommand once posted
 * events are delivered.
 */
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/program_resources.h"

namespace {

// The command IDs used both in the menu resource and in the checks below.
constexpr UINT kCmdLoop = 40001, kCmdQuit = 40002;

class RecordingDialog : public CDialog {
 public:
  using CDialog::CDialog;
  std::vector<UINT> commands;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The low word of wParam is the command ID; the base class still handles the command.
    commands.push_back(LOWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
};

QMenu* FirstPopup(CDialog& dialog) {
  auto* bar = dialog.Widget()->findChild<QMenuBar*>();
  // Gives null when the dialog has no menu bar or the bar has no entries.
  return bar && !bar->actions().isEmpty() ? bar->actions().first()->menu() : nullptr;
}

QAction* ActionOf(QMenu* popup, UINT id) {
  // Each action stores its menu command ID in data(), which is how items are found by ID.
  for (QAction* action : popup->actions())
    if (action->data().toUInt() == id) return action;
  return nullptr;
}

TEST(MenuBar, TemplateMenuShowsTheModelWhenItOpensAndPostsTheChosenCommand) {
  platform::ui::EnsureApplication();
  platform::ui::RegisterProgramResources({
      .dialogs = {{.id = 7001, .caption = "菜单", .cx = 100, .cy = 40,
                   .controls = {{ControlKind::PushButton, IDOK, "确定", 4, 4, 40, 14}}, .menu = 7002}},
      .menus = {{7002,
                 {{MF_POPUP, 0, "选项(&O)",
                   {{MF_STRING, kCmdLoop, "循环", {}}, {MF_SEPARATOR, 0, "", {}}, {MF_STRING, kCmdQuit, "退出", {}}}}}}},
  });
  RecordingDialog dialog(platform::ui::LoadDialogTemplate(7001));
  ASSERT_TRUE(dialog.Create(nullptr));
  ASSERT_NE(dialog.GetMenu(), nullptr);
  const int barHeight = dialog.Widget()->findChild<QMenuBar*>()->height();
  // The client size comes from the template's 40 dialog units; the menu bar's height is added
  // above it.
  EXPECT_EQ(dialog.Widget()->height(), DluToPixelsY(40) + barHeight);
  EXPECT_EQ(dialog.GetDlgItem(IDOK)->Widget()->y(), DluToPixelsY(4) + barHeight);

  QMenu* popup = FirstPopup(dialog);
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(ActionOf(popup, kCmdLoop)->isChecked());
  dialog.GetMenu()->CheckMenuItem(kCmdLoop, true);
  dialog.GetMenu()->EnableMenuItem(kCmdQuit, false);
  // Emitting aboutToShow stands for the user opening the popup. The check and grey states set on
  // the model are copied into the actions only at this point.
  emit popup->aboutToShow();
  EXPECT_TRUE(ActionOf(popup, kCmdLoop)->isChecked());
  EXPECT_FALSE(ActionOf(popup, kCmdQuit)->isEnabled());

  ActionOf(popup, kCmdLoop)->trigger();
  // The chosen command is posted rather than sent, so posted events must be delivered before the
  // dialog has recorded it.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(dialog.commands, (std::vector<UINT>{kCmdLoop}));
  dialog.DestroyWindow();
}

}  // namespace
