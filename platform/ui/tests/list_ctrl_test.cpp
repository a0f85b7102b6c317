/*
 * Drives the list and tree control wrappers inside dialogs built from in-code templates and checks
 * what their parent receives. Owner and TreeOwner bind a control to a template ID and override
 * WindowProc. WM_NOTIFY messages from the control are recorded in vectors there, and the parent's
 * return value decides whether a label edit is kept. Each test creates the dialog and sets styles
 * and image lists. It then drives the control directly or through its Qt widgets, and compares the
 * recorded notifications and the control's state before destroying the window.
 */
#include "platform/ui/list_ctrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace {

// A parent that records the list's notifications and answers label edits.
class Owner : public CDialog {
 public:
  Owner()
      : CDialog(DialogTemplate{401, "", 300, 200, {{ControlKind::ListView, 20, "", 0, 0, 300, 200}}}) {
    // The template's list view with ID 20 is attached to `view`, so calls on `view` reach the
    // control the dialog created.
    BindControl(20, view);
  }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_NOTIFY) {
      const auto* header = reinterpret_cast<NMHDR*>(l);
      // Only the end of a label edit is answered. The typed text is kept in `edits`, and the
      // return value is the verdict: nonzero accepts the new text, zero keeps the old one.
      if (header->code == LVN_ENDLABELEDIT) {
        const auto* info = reinterpret_cast<NMLVDISPINFO*>(l);
        edits.emplace_back(info->pszText);
        return edits.back() != "refused";
      }
      // Every other notification except item-changed is recorded, so selection changes made by the
      // tests do not appear in `events`.
      if (header->code != LVN_ITEMCHANGED) {
        const auto* info = reinterpret_cast<NMLISTVIEW*>(l);
        events.push_back({header->code, info->iItem, info->iSubItem});
      }
      return 0;
    }
    return CDialog::WindowProc(m, w, l);
  }
  struct Event {
    UINT code;
    int item, column;
    // The defaulted comparison lets whole expected vectors be compared with EXPECT_EQ.
    bool operator==(const Event&) const = default;
  };
  CListCtrl view;
  std::vector<Event> events;
  std::vector<std::string> edits;
};

QImage Filled(QColor colour) {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(ListCtrl, IconViewWithImagesHitTestAndOneClickActivation) {
  platform::ui::EnsureApplication();
  Owner owner;
  ASSERT_TRUE(owner.Create(nullptr));
  CImageList images;
  ASSERT_TRUE(images.Create(32, 32));
  images.SetImageCount(2);
  ASSERT_TRUE(images.Replace(1, Filled(Qt::red)));
  // The list was given two slots, 0 and 1, so replacing index 2 fails.
  EXPECT_FALSE(images.Replace(2, Filled(Qt::red)));
  CListCtrl& view = owner.view;
  view.ModifyStyle(LVS_TYPEMASK, LVS_ICON | LVS_SINGLESEL);
  view.SetExtendedStyle(LVS_EX_ONECLICKACTIVATE | LVS_EX_TRACKSELECT);
  view.SetImageList(&images, LVSIL_NORMAL);
  // Images alternate by i % 2: items 0, 1 and 2 get images 0, 1 and 0. That is why item 1 reports
  // image 1 below.
  for (int i = 0; i < 3; ++i) view.InsertItem(i, "Picture " + std::to_string(i + 1), i % 2);
  EXPECT_EQ(view.GetItemImage(1), 1);
  EXPECT_TRUE(view.SetItemData(2, 77));
  EXPECT_EQ(view.GetItemData(2), 77u);
  owner.ShowWindow(true);
  QApplication::processEvents();

  RECT second{};
  ASSERT_TRUE(view.GetItemRect(1, &second));
  EXPECT_GE(second.right - second.left, 32);
  // The centre of item 1's rectangle must hit that item. A point at (-50, -50) lies outside every
  // item, so the sub-item hit test returns -1 and sets LVHT_NOWHERE.
  const POINT middle{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
  EXPECT_EQ(view.HitTest(middle), 1);
  LVHITTESTINFO info;
  info.pt = POINT{-50, -50};
  EXPECT_EQ(view.SubItemHitTest(&info), -1);
  EXPECT_EQ(info.flags, LVHT_NOWHERE);

  view.ClickItem(2);
  // With one-click activation a single click yields NM_CLICK followed by LVN_ITEMACTIVATE, both
  // for item 2 and column 0.
  const std::vector<Owner::Event> expected{{NM_CLICK, 2, 0}, {LVN_ITEMACTIVATE, 2, 0}};
  EXPECT_EQ(owner.events, expected);
  EXPECT_EQ(view.GetNextSelected(), 2);
  // Under LVS_SINGLESEL, selecting item 0 drops item 2, so the count stays 1.
  view.SetSelected(0);
  EXPECT_EQ(view.GetSelectedCount(), 1);  // single selection
  owner.DestroyWindow();
}

TEST(ListCtrl, ReportWithChecksColumnsMultiSelectSortAndLabelEdits) {
  platform::ui::EnsureApplication();
  Owner owner;
  ASSERT_TRUE(owner.Create(nullptr));
  CListCtrl& view = owner.view;
  view.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_EDITLABELS);
  view.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(view.InsertColumn(0, "文件类型", 100), 0);
  EXPECT_EQ(view.InsertColumn(1, "类型描述", 180), 1);
  EXPECT_EQ(view.GetColumnCount(), 2);
  EXPECT_TRUE(view.SetColumnWidth(1, 150));
  EXPECT_EQ(view.GetColumnWidth(1), 150);
  // Only columns 0 and 1 exist, so setting the width of column 2 is refused.
  EXPECT_FALSE(view.SetColumnWidth(2, 10));
  const char* names[] = {"mpg", "avi", "dat"};
  for (int i = 0; i < 3; ++i) {
    view.InsertItem(i, names[i]);
    view.SetItemText(i, 1, std::string("desc ") + names[i]);
    // Item data runs 3, 2, 1 for mpg, avi, dat. An ascending sort by data therefore reverses the
    // rows to dat, avi, mpg.
    view.SetItemData(i, static_cast<std::uintptr_t>(3 - i));
  }
  EXPECT_TRUE(view.SetCheck(1, true));
  EXPECT_FALSE(view.GetCheck(0));
  EXPECT_TRUE(view.GetCheck(1));

  view.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  view.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(view.GetSelectedCount(), 2);
  // The search starts after index 0, so it finds the other selected item, 2.
  EXPECT_EQ(view.GetNextSelected(0), 2);

  view.ClickColumn(1);
  ASSERT_EQ(owner.events.size(), 1u);
  // A column click carries no item, hence -1, and the clicked column, 1, in iSubItem.
  EXPECT_EQ(owner.events[0], (Owner::Event{LVN_COLUMNCLICK, -1, 1}));
  // The comparator returns a - b, so smaller item data sorts first.
  ASSERT_TRUE(view.SortItems([](std::uintptr_t a, std::uintptr_t b) { return static_cast<int>(a) - static_cast<int>(b); }));
  EXPECT_EQ(view.GetItemText(0, 0), "dat");
  EXPECT_EQ(view.GetItemText(0, 1), "desc dat");
  // avi's data, 2, keeps it in the middle row, and its check mark moves with the item and not with
  // the row.
  EXPECT_TRUE(view.GetCheck(1));  // avi kept its tick
  EXPECT_EQ(view.GetItemText(1, 0), "avi");

  // A label edit the parent refuses keeps the old text; an accepted one takes the new.
  owner.ShowWindow(true);
  QApplication::processEvents();
  // After the sort, row 2 holds mpg. The first edit is refused by Owner and leaves mpg; the second
  // is accepted and leaves vob.
  for (const char* typed : {"refused", "vob"}) {
    ASSERT_TRUE(view.EditLabel(2));
    QApplication::processEvents();
    // EditLabel opens an in-place QLineEdit that takes focus, so the focus widget is the editor.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(typed);
    // The editor sits in the item view's viewport, so its grandparent is the view.
    auto* itemView = qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget());
    ASSERT_NE(itemView, nullptr);
    // Invoking the view's commitData slot ends the edit as if the user had confirmed it, which
    // sends LVN_ENDLABELEDIT to Owner.
    QMetaObject::invokeMethod(itemView, "commitData", Q_ARG(QWidget*, editor));
    QApplication::processEvents();
  }
  EXPECT_EQ(owner.edits.front(), "refused");
  EXPECT_EQ(view.GetItemText(2, 0), "vob");
  // Two of the three rows remain after deleting row 0.
  EXPECT_TRUE(view.DeleteItem(0));
  EXPECT_EQ(view.GetItemCount(), 2);
  owner.DestroyWindow();
}

// A tree parent that fills items when they open and empties them when they close.
class TreeOwner : public CDialog {
 public:
  TreeOwner() : CDialog(DialogTemplate{402, "", 200, 200, {{ControlKind::TreeView, 30, "", 0, 0, 200, 200}}}) {
    BindControl(30, tree);
  }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // Only TVN_ITEMEXPANDING is handled; returning 0 lets the expansion or collapse go ahead.
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TVN_ITEMEXPANDING) {
      const auto* info = reinterpret_cast<NMTREEVIEW*>(l);
      actions.push_back(info->action);
      // On expand, all existing children are removed, including the empty placeholder. Two real
      // children are then inserted under the opening item.
      if (info->action == TVE_EXPAND) {
        while (HTREEITEM child = tree.GetChildItem(info->itemNew.hItem)) tree.DeleteItem(child);
        tree.InsertItem("one", 0, 1, info->itemNew.hItem);
        tree.InsertItem("two", 0, 1, info->itemNew.hItem);
      }
      return 0;
    }
    return CDialog::WindowProc(m, w, l);
  }
  CTreeCtrl tree;
  std::vector<UINT> actions;
};

TEST(TreeCtrl, ExpandNotificationsChildWalkImagesAndCollapseReset) {
  platform::ui::EnsureApplication();
  TreeOwner owner;
  ASSERT_TRUE(owner.Create(nullptr));
  CImageList images;
  images.Create(16, 16);
  images.SetImageCount(2);
  owner.tree.SetImageList(&images);
  // Redraw is off while the items are inserted and back on afterwards.
  owner.tree.SetRedraw(false);
  HTREEITEM root = owner.tree.InsertItem("/", 0, 1);
  // An item needs a child to show an expansion button, so an empty child stands in until the item
  // is opened.
  owner.tree.InsertItem("", root);  // dummy child: shows the expansion button
  HTREEITEM second = owner.tree.InsertItem("M:", 0, 1);
  owner.tree.SetRedraw(true);
  EXPECT_EQ(owner.tree.GetRootItem(), root);
  EXPECT_EQ(owner.tree.GetNextSiblingItem(root), second);
  EXPECT_EQ(owner.tree.GetNextSiblingItem(second), nullptr);
  int image = -1, selected = -1;
  // The normal and selected image indexes come back through the two reference arguments.
  ASSERT_TRUE(owner.tree.GetItemImage(second, image, selected));
  EXPECT_EQ(selected, 1);

  // Expanding sends TVN_ITEMEXPANDING before the item opens, so the children found next are the
  // ones TreeOwner inserted.
  ASSERT_TRUE(owner.tree.Expand(root, TVE_EXPAND));
  EXPECT_EQ(owner.actions, std::vector<UINT>{TVE_EXPAND});
  HTREEITEM child = owner.tree.GetChildItem(root);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(owner.tree.GetItemText(child), "one");
  EXPECT_EQ(owner.tree.GetItemText(owner.tree.GetNextSiblingItem(child)), "two");
  EXPECT_TRUE(owner.tree.IsExpanded(root));

  // With TVE_COLLAPSERESET the notification still reports a plain TVE_COLLAPSE, and the children
  // are removed. After that, root no longer reports children.
  owner.tree.Expand(root, TVE_COLLAPSE | TVE_COLLAPSERESET);
  EXPECT_EQ(owner.actions.back(), TVE_COLLAPSE);
  EXPECT_FALSE(owner.tree.ItemHasChildren(root));
  EXPECT_TRUE(owner.tree.DeleteItem(second));
  // Only root is left: its children went with the collapse-reset and "M:" is deleted.
  EXPECT_EQ(owner.tree.GetCount(), 1);
  owner.DestroyWindow();
}

}  // namespace
