/*
 * Exercises the classic control wrappers built on Qt widgets. Template-bound list box, combo and
 * tree keep their index and item-data calls and report changes to the dialog as WM_COMMAND or
 * WM_NOTIFY. Tree texts are asked from the parent on every request, and track-select painting is
 * judged from pixel colours of grabbed viewport images. Further tests cover list view, progress,
 * spin, image list, tooltip, toolbar commands and check or push buttons. Each test calls
 * EnsureApplication first.
 */
#include <algorithm>

#include <QApplication>
#include <QHoverEvent>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace {

class Page : public CDialog {
 public:
  Page()
      : CDialog(DialogTemplate{400, "", 200, 120,
                               {{ControlKind::ListBox, 10, "", 5, 5, 80, 60},
                                {ControlKind::DropList, 11, "", 90, 5, 80, 12},
                                {ControlKind::TreeView, 12, "", 90, 20, 80, 60}}}) {
    // BindControl ties each wrapper to a template control id, so after Create the wrappers drive
    // the template's widgets.
    BindControl(10, list);
    BindControl(11, combo);
    BindControl(12, tree);
  }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // Every command (id, notification code) and notify code is recorded before the base handling
    // runs.
    if (m == WM_COMMAND) commands.push_back({LOWORD(w), HIWORD(w)});
    if (m == WM_NOTIFY) notifies.push_back(reinterpret_cast<NMHDR*>(l)->code);
    return CDialog::WindowProc(m, w, l);
  }
  CListBox list;
  CComboBox combo;
  CTreeCtrl tree;
  std::vector<std::pair<int, int>> commands;
  std::vector<UINT> notifies;
};

TEST(Controls, TemplateControlsKeepClassicCallsAndNotify) {
  platform::ui::EnsureApplication();
  Page page;
  ASSERT_TRUE(page.Create(nullptr));
  EXPECT_EQ(page.list.AddString("甲"), 0);
  EXPECT_EQ(page.list.AddString("丙"), 1);
  // Inserting at 1 moves "丙" to index 2.
  EXPECT_EQ(page.list.InsertString(1, "乙"), 1);
  EXPECT_EQ(page.list.GetText(2), "丙");
  EXPECT_EQ(page.list.GetCurSel(), LB_ERR);
  page.list.SetItemData(2, 77);
  EXPECT_EQ(page.list.GetItemData(2), 77u);
  // An out-of-range selection is refused with LB_ERR.
  EXPECT_EQ(page.list.SetCurSel(5), LB_ERR);
  // Selecting through the Qt widget rather than SetCurSel must still raise LBN_SELCHANGE.
  qobject_cast<QListWidget*>(page.list.Widget())->setCurrentRow(1);  // as a user click does
  EXPECT_EQ(page.list.GetCurSel(), 1);
  ASSERT_FALSE(page.commands.empty());
  EXPECT_EQ(page.commands.back(), (std::pair<int, int>{10, LBN_SELCHANGE}));
  // DeleteString returns the remaining count: three items minus one.
  EXPECT_EQ(page.list.DeleteString(0), 2);
  EXPECT_EQ(page.list.GetText(0), "乙");

  page.combo.AddString("720x576");
  page.combo.AddString("352x288");
  page.combo.SetItemData(1, 5);
  EXPECT_EQ(page.combo.SetCurSel(1), 1);
  EXPECT_EQ(page.combo.GetLBText(page.combo.GetCurSel()), "352x288");
  EXPECT_EQ(page.combo.GetItemData(1), 5u);
  // An out-of-range index gives empty text.
  EXPECT_EQ(page.combo.GetLBText(9), "");

  HTREEITEM root = page.tree.InsertItem("视频");
  HTREEITEM child = page.tree.InsertItem("捕获", root);
  page.tree.SetItemData(child, 3);
  page.tree.SelectItem(child);
  EXPECT_EQ(page.tree.GetSelectedItem(), child);
  EXPECT_EQ(page.tree.GetParentItem(child), root);
  EXPECT_EQ(page.tree.GetItemData(child), 3u);
  EXPECT_EQ(page.tree.GetCount(), 2);
  EXPECT_EQ(page.notifies.back(), TVN_SELCHANGED);
}

// A parent that answers text requests of its tree from a table it may change.
class TextSupplier : public CWnd {
 public:
  // Copies the text for the item's lParam into the tree's buffer, cut to cchTextMax minus 1 plus a
  // terminator, and counts requests and buffer size for the test.
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TVN_GETDISPINFO) {
      auto* info = reinterpret_cast<NMTVDISPINFO*>(l);
      ++requests;
      bufferSize = info->item.cchTextMax;
      const std::string& text = texts.at(info->item.lParam);
      const std::size_t n = std::min(text.size(), static_cast<std::size_t>(info->item.cchTextMax - 1));
      std::copy_n(text.data(), n, info->item.pszText);
      info->item.pszText[n] = '\0';
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
  std::vector<std::string> texts;
  int requests = 0;
  int bufferSize = 0;
};

// Counts pixels that are exactly (0,0,255), the colour the test expects for hot items, over the
// inclusive area.
int HotPixels(const QImage& shot, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += shot.pixelColor(x, y) == QColor(0, 0, 255);
  return count;
}

TEST(Controls, TreeTextsOnRequestAndTrackSelect) {
  platform::ui::EnsureApplication();
  TextSupplier parent;
  parent.texts = {"常规", "捕获"};
  parent.CreateWnd(nullptr, RECT{0, 0, 200, 160}, 0, true);
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(&parent, RECT{0, 0, 200, 160}, 30));
  // The lParam values 0 and 1 index the parent's texts.
  HTREEITEM first = tree.InsertCallbackItem(0);
  HTREEITEM child = tree.InsertCallbackItem(1, first);
  EXPECT_EQ(tree.GetItemText(first), "常规");
  EXPECT_EQ(tree.GetItemText(child), "捕获");
  EXPECT_EQ(tree.GetParentItem(child), first);
  EXPECT_EQ(parent.bufferSize, CTreeCtrl::kTextRequestBuffer);
  parent.texts[0] = "高级";  // asked again every time, never kept
  const int before = parent.requests;
  EXPECT_EQ(tree.GetItemText(first), "高级");
  // The count grew, so the text was asked for again and not cached.
  EXPECT_GT(parent.requests, before);

  auto* view = qobject_cast<QTreeWidget*>(tree.Widget());
  // Expanding gives the child a visible row and a rect.
  view->expandAll();
  const QRect firstRect = view->visualItemRect(first), childRect = view->visualItemRect(child);
  auto hover = [&](const QRect& over) {
    // Hover moves go straight to the viewport at the item centre; the old position (-1,-1) lies
    // outside.
    QHoverEvent e(QEvent::HoverMove, QPointF(over.center()), QPointF(over.center()), QPointF(-1, -1));
    QApplication::sendEvent(view->viewport(), &e);
  };
  hover(firstRect);
  EXPECT_EQ(HotPixels(view->viewport()->grab().toImage(), firstRect), 0);  // no track-select style yet
  tree.ModifyStyle(0, TVS_TRACKSELECT);
  EXPECT_EQ(tree.GetStyle(), TVS_TRACKSELECT);
  // Leaving and re-entering the first item gives a fresh hover after the style change.
  hover(childRect);
  hover(firstRect);
  QImage shot = view->viewport()->grab().toImage();
  // More than 5 matching pixels counts as hot text being drawn.
  EXPECT_GT(HotPixels(shot, firstRect), 5);  // the hot item: underlined text in the hot colour
  EXPECT_EQ(HotPixels(shot, childRect), 0);
  hover(childRect);
  shot = view->viewport()->grab().toImage();
  EXPECT_EQ(HotPixels(shot, firstRect), 0);
  EXPECT_GT(HotPixels(shot, childRect), 5);
  // The selected item under the pointer keeps its highlight text on the selection bar.
  view->setCurrentItem(first);
  hover(firstRect);
  shot = view->viewport()->grab().toImage();
  // The selected hot item shows no hot colour; its highlighted-text pixels are counted instead.
  EXPECT_EQ(HotPixels(shot, firstRect), 0);
  const QColor highlightText = view->palette().color(QPalette::HighlightedText);
  int textPixels = 0;
  for (int y = firstRect.top(); y <= firstRect.bottom(); ++y)
    for (int x = firstRect.left(); x <= firstRect.right(); ++x) textPixels += shot.pixelColor(x, y) == highlightText;
  EXPECT_GT(textPixels, 5);
}

TEST(Controls, ListViewProgressSpinImagesTips) {
  platform::ui::EnsureApplication();
  CWnd owner;
  owner.CreateWnd(nullptr, RECT{0, 0, 300, 200}, 0, false);
  CListCtrl view;
  view.Create(&owner, RECT{0, 0, 200, 100}, 20);
  EXPECT_EQ(view.InsertColumn(0, "文件", 100), 0);
  EXPECT_EQ(view.InsertColumn(1, "长度", 50), 1);
  EXPECT_EQ(view.InsertItem(0, "a.mpg"), 0);
  // Index 5 is past the end, so the item is appended at 1.
  EXPECT_EQ(view.InsertItem(5, "b.mpg"), 1);
  EXPECT_TRUE(view.SetItemText(1, 1, "00:03:00"));
  // Row 2 does not exist.
  EXPECT_FALSE(view.SetItemText(2, 0, "x"));
  EXPECT_EQ(view.GetItemText(1, 1), "00:03:00");
  EXPECT_EQ(view.GetNextSelected(), -1);
  view.SetSelected(1);
  EXPECT_EQ(view.GetNextSelected(), 1);
  EXPECT_TRUE(view.DeleteItem(0));
  EXPECT_EQ(view.GetItemCount(), 1);

  CProgressCtrl progress;
  progress.Create(&owner, RECT{0, 110, 200, 125}, 21);
  progress.SetRange(0, 50);
  // SetPos returns the old position 0 and clamps 80 to 50.
  EXPECT_EQ(progress.SetPos(80), 0);
  EXPECT_EQ(progress.GetPos(), 50);
  CSpinButtonCtrl spin;
  spin.Create(&owner, RECT{0, 130, 60, 150}, 22);
  spin.SetRange(10, 1);
  spin.SetPos(30);
  // With the reversed range 10..1, 30 clamps to 10.
  EXPECT_EQ(spin.GetPos(), 10);

  CImageList images;
  ASSERT_TRUE(images.Create(16, 16));
  QImage right(16, 16, QImage::Format_RGB32), wrong(8, 8, QImage::Format_RGB32);
  right.fill(qRgb(0, 0, 255));
  EXPECT_EQ(images.Add(right), 0);
  // An image of the wrong size is refused with -1.
  EXPECT_EQ(images.Add(wrong), -1);
  QImage target(20, 20, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    CDC dc(&target);
    // Drawing at (2,2) covers 2..17, so (5,5) turns blue and (0,0) stays white; the braces end the
    // CDC before the image is read.
    EXPECT_TRUE(images.Draw(dc, 0, POINT{2, 2}));
    // Index 1 holds no image.
    EXPECT_FALSE(images.Draw(dc, 1, POINT{0, 0}));
  }
  EXPECT_EQ(target.pixel(5, 5), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
  CToolTipCtrl::AddTool(view, "播放列表");
  EXPECT_EQ(CToolTipCtrl::GetText(view), "播放列表");
}

}  // namespace

#include <QAction>
#include <QElapsedTimer>

#include "platform/ui/toolbar.h"

namespace {
class CommandOwner : public CWnd {
 public:
  BOOL OnCommand(WPARAM w, LPARAM) override {
    got.push_back(LOWORD(w));
    return TRUE;
  }
  std::vector<int> got;
};

TEST(Controls, ToolBarPostsCommandsOfEnabledButtons) {
  platform::ui::EnsureApplication();
  CommandOwner owner;
  owner.CreateWnd(nullptr, RECT{0, 0, 300, 60}, 0, false);
  CImageList images;
  images.Create(16, 16);
  QImage icon(16, 16, QImage::Format_RGB32);
  icon.fill(Qt::green);
  images.Add(icon);
  CToolBar bar;
  // The buttons are 1001 using image 0, a separator (id 0, image -1), and 1002, a check button by
  // its last flag.
  ASSERT_TRUE(bar.Create(&owner, RECT{0, 0, 300, 30}, 50, images,
                         {{1001, 0, "添加文件"}, {0, -1, ""}, {1002, 0, "全部转换", true}}));
  EXPECT_EQ(bar.GetButtonCount(), 3);
  bar.ButtonAction(1001)->trigger();
  EXPECT_TRUE(bar.CheckButton(1002, true));
  // CheckButton fails on a button that is not a check button.
  EXPECT_FALSE(bar.CheckButton(1001, true));  // not a check button
  EXPECT_TRUE(bar.IsButtonChecked(1002));
  bar.EnableButton(1001, false);
  bar.ButtonAction(1001)->trigger();  // a disabled button does nothing
  EXPECT_FALSE(bar.IsButtonEnabled(1001));
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 100) QCoreApplication::processEvents();
  EXPECT_EQ(owner.got, std::vector<int>{1001});
}
}  // namespace

#include <QCheckBox>
#include <QMouseEvent>

#include "platform/ui/button.h"

namespace {
class CheckPage : public CDialog {
 public:
  CheckPage()
      : CDialog(DialogTemplate{402, "", 120, 60,
                               {{ControlKind::CheckBox, 40, "自动播放", 5, 5, 80, 10},
                                {ControlKind::PushButton, 41, "应用", 5, 20, 40, 14}}}) {
    BindControl(40, check);
    BindControl(41, apply);
  }
  BOOL OnCommand(WPARAM w, LPARAM) override {
    clicks.push_back(LOWORD(w));
    return TRUE;
  }
  CButton check, apply;
  std::vector<int> clicks;
};

// Sends a press and a release at a local point, with the global position mapped from it.
void ClickAt(QWidget* w, QPoint p) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TEST(Controls, BoundCheckBoxStaysACheckBoxAndPushButtonClicksOnce) {
  platform::ui::EnsureApplication();
  CheckPage page;
  ASSERT_TRUE(page.Create(nullptr));
  page.Widget()->show();
  // A bound check box must stay a QCheckBox.
  ASSERT_NE(qobject_cast<QCheckBox*>(page.check.Widget()), nullptr);
  ClickAt(page.check.Widget(), {5, 5});
  EXPECT_EQ(page.check.GetCheck(), 1);
  page.check.SetCheck(0);
  // SetCheck(0) is visible through the dialog's IsDlgButtonChecked for id 40.
  EXPECT_FALSE(page.IsDlgButtonChecked(40));
  ClickAt(page.apply.Widget(), {5, 5});
  // One click must deliver exactly one command for id 41.
  EXPECT_EQ(std::count(page.clicks.begin(), page.clicks.end(), 41), 1);
}
}  // namespace
