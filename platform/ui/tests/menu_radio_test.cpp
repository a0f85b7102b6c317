/*
 * Builds a popup menu mixing radio-check items, a separator and a plain checked item.
 * CMenu::SetTrackHook is used to inspect the QMenu the wrapper builds, in place of running it.
 * Each unbroken run of radio items becomes one exclusive QActionGroup. A separator ends a run, and
 * a plain checked item stays checkable without joining a group. The hook returns 0, so
 * TrackPopupMenu returns 0, and the states seen before any change are checked afterwards.
 */
#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <gtest/gtest.h>

#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace {

TEST(MenuRadioItems, NeighbouringRadioItemsFormOneExclusiveGroupEachRun) {
  platform::ui::EnsureApplication();
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING | MFT_RADIOCHECK, 1, "320");
  menu.AppendMenu(MF_STRING | MFT_RADIOCHECK | MF_CHECKED, 2, "128");
  menu.AppendMenu(MF_SEPARATOR, 0, "");
  menu.AppendMenu(MF_STRING | MFT_RADIOCHECK, 3, "D:");
  menu.AppendMenu(MF_STRING | MF_CHECKED, 4, "ticked");
  std::vector<QAction*> actions;
  std::vector<bool> checkedBefore;
  // The hook receives the built popup and returns the command to report. It runs where the menu
  // would normally be shown.
  CMenu::SetTrackHook([&](QMenu& popup) -> UINT {
    for (QAction* action : popup.actions()) {
      actions.push_back(action);
      checkedBefore.push_back(action->isChecked());
    }
    // If the action count is wrong, the hook stops early. The size assertion after tracking then
    // reports the failure.
    if (actions.size() != 5) return 0;
    QActionGroup* first = actions[0]->actionGroup();
    EXPECT_NE(first, nullptr);
    if (!first) return 0;
    EXPECT_TRUE(first->isExclusive());  // styles draw exclusive checks as radio dots
    EXPECT_EQ(actions[1]->actionGroup(), first);
    EXPECT_NE(actions[3]->actionGroup(), nullptr);
    EXPECT_NE(actions[3]->actionGroup(), first);  // a separator ends a run
    EXPECT_EQ(actions[4]->actionGroup(), nullptr);
    EXPECT_TRUE(actions[4]->isCheckable());
    // Checking item 1 in the exclusive group unchecks item 2, which was checked before.
    actions[0]->setChecked(true);  // the dot moves
    EXPECT_FALSE(actions[1]->isChecked());
    return 0;
  });
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 0);
  CMenu::SetTrackHook(nullptr);
  ASSERT_EQ(checkedBefore.size(), 5u);
  // Entries follow menu order: 320, 128 (checked), the separator, D:, and the plain ticked item.
  EXPECT_EQ(checkedBefore, (std::vector<bool>{false, true, false, false, true}));
  EXPECT_TRUE(menu.GetMenuState(1) & MFT_RADIOCHECK);
}

}  // namespace
