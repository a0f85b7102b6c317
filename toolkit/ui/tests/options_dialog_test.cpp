/*
 * Tests for COptionsDialog. Each test installs a CDialog::SetModalHook callback, which runs while
 * DoModal has the dialog open. The callback inspects or drives the dialog, then ends it with an
 * IDOK command, EndDialog or the close box. Page is a tree page built from a two-edit template: it
 * exchanges edit 2001 with an int and counts OnApply calls, so a test can see which pages were
 * validated and applied.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/ui/services.h"
#include "toolkit/ui/options_dialog.h"

namespace {

// The multi-line edit carries CS_WANTRETURN, which PageKeysEnterOnlyInWantReturnEdit relies on
// when it types Enter into it.
DialogTemplate PageTemplate(int id) {
  return DialogTemplate{id, "", 235, 162,
                        {{ControlKind::Edit, 2001, "", 10, 10, 80, 12},
                         {ControlKind::MultiLineEdit, 2002, "", 10, 30, 120, 40, CS_WANTRETURN}}};
}

class Page : public CTreeCtrlPage {
 public:
  explicit Page(int id) : CTreeCtrlPage(PageTemplate(id)) {}
  // Exchanging with an int member makes edit 2001 numeric, so
  // FailedValidationShowsThatPageAndKeepsDialogOpen expects the text "x" to be refused.
  void DoDataExchange(CDataExchange& dx) override { DDX_Text(dx, 2001, number); }
  void OnApply() override { ++applied; }
  int number = 1;
  int applied = 0;
};

// Spins the event loop for 50 ms so that posted requests, such as the page switch a tree selection
// asks for, are handled before the next assertion.
void Pump() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 50) QCoreApplication::processEvents();
}

class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    // Answering IDOK at once keeps a validation message box from blocking the modal loop.
    platform::ui::Services().messageBox = [](HWND, const std::string&, const std::string&, UINT) { return IDOK; };
  }
  void TearDown() override {
    // The hook and services are static, so they are cleared here or they would run in the next
    // test's DoModal.
    CDialog::SetModalHook(nullptr);
    platform::ui::ResetServices();
  }
};

TEST_F(OptionsDialogTest, InvalidStartShowsFirstAndOnlyShownPagesApply) {
  Page general(301), capture(302), skin(303);
  COptionsDialog dlg;
  dlg.AddPage(general, "常规");
  dlg.AddPage(capture, "捕获");
  dlg.AddPage(skin, "皮肤", &capture);
  dlg.SetCaption("选项");
  // Index 9 is out of range for three pages, and the hook expects the dialog to fall back to page
  // 0.
  dlg.currentPage = 9;
  std::string caption, title;
  CDialog::SetModalHook([&](CDialog& d) {
    auto& o = static_cast<COptionsDialog&>(d);
    caption = o.CaptionText();
    title = o.GetWindowText();
    EXPECT_EQ(o.currentPage, 0);
    EXPECT_TRUE(general.IsWindowVisible());
    EXPECT_EQ(general.Widget()->geometry(), platform::ui::ToQRect(o.PageRect()));
    // The skin page has not been shown yet, so it has no widget.
    EXPECT_EQ(skin.Widget(), nullptr);
    // Choosing a page in the tree posts the request; it shows once the loop runs.
    auto* tree = qobject_cast<QTreeWidget*>(o.GetDlgItem(COptionsDialog::kTree)->Widget());
    QTreeWidgetItem* child = tree->topLevelItem(1)->child(0);
    ASSERT_NE(child, nullptr);  // "皮肤" sits under "捕获"
    // The parent item is expanded, so the child page is reachable without user action.
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    tree->setCurrentItem(child);
    EXPECT_EQ(skin.Widget(), nullptr);
    Pump();
    EXPECT_EQ(o.currentPage, 2);
    EXPECT_TRUE(skin.IsWindowVisible());
    EXPECT_FALSE(general.IsWindowVisible());
    EXPECT_EQ(o.CaptionText(), "皮肤");
    QTest::keyClick(o.Widget(), Qt::Key_Escape);  // swallowed
    EXPECT_TRUE(o.IsModalRunning());
    // OK applies only the pages that were created (general and skin), which is why capture.applied
    // stays 0 below.
    o.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The caption area shows the first page's title, while the window title is the SetCaption text.
  EXPECT_EQ(caption, "常规");
  EXPECT_EQ(title, "选项");
  EXPECT_EQ(general.applied, 1);
  EXPECT_EQ(skin.applied, 1);
  EXPECT_EQ(capture.applied, 0);  // never shown
  // currentPage keeps the last page shown after the dialog closes.
  EXPECT_EQ(dlg.currentPage, 2);
}

TEST_F(OptionsDialogTest, FailedValidationShowsThatPageAndKeepsDialogOpen) {
  Page first(301), second(302);
  COptionsDialog dlg;
  dlg.AddPage(first, "一");
  dlg.AddPage(second, "二");
  dlg.currentPage = 1;
  bool stayedOpen = false;
  CDialog::SetModalHook([&](CDialog& d) {
    auto& o = static_cast<COptionsDialog&>(d);
    // Page 0 is shown first so its edit exists and can be given invalid text before switching to
    // page 1.
    o.ShowPage(0);
    o.currentPage = 0;
    qobject_cast<QLineEdit*>(first.GetDlgItem(2001)->Widget())->setText("x");
    o.ShowPage(1);
    o.currentPage = 1;
    o.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
    // After a refused OK the dialog must still be running, with the failing page 0 current and
    // visible.
    stayedOpen = o.IsModalRunning() && o.currentPage == 0 && first.IsWindowVisible();
    qobject_cast<QLineEdit*>(first.GetDlgItem(2001)->Widget())->setText("5");
    // With valid text the second OK closes the dialog, stores 5 and applies the page once.
    o.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(first.number, 5);
  EXPECT_EQ(first.applied, 1);
}

TEST_F(OptionsDialogTest, PageKeysEnterOnlyInWantReturnEdit) {
  Page page(301);
  COptionsDialog dlg;
  dlg.AddPage(page, "常规");
  std::string multi;
  bool open = false;
  CDialog::SetModalHook([&](CDialog& d) {
    auto* edit = qobject_cast<QPlainTextEdit*>(page.GetDlgItem(2002)->Widget());
    edit->setFocus();
    QTest::keyClicks(edit, "a");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "b");
    multi = edit->toPlainText().toStdString();
    auto* line = qobject_cast<QLineEdit*>(page.GetDlgItem(2001)->Widget());
    line->setFocus();
    // Neither Enter nor Escape in the single-line edit may end the dialog; `open` records that it
    // is still running.
    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClick(line, Qt::Key_Escape);
    open = d.IsModalRunning();
    d.Widget()->close();  // the close box cancels
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(multi, "a\nb");
  EXPECT_TRUE(open);
  EXPECT_EQ(page.applied, 0);
}

TEST_F(OptionsDialogTest, PagesCannotBeAddedOnceOpenAndOrphanGoesToRoot) {
  Page a(301), b(302), orphanParent(303);
  COptionsDialog dlg;
  dlg.AddPage(a, "甲");
  // orphanParent is never added before DoModal, so b is expected to become a second root item.
  dlg.AddPage(b, "乙", &orphanParent);  // its parent page has no tree item
  bool refused = false;
  int roots = 0;
  CDialog::SetModalHook([&](CDialog& d) {
    auto& o = static_cast<COptionsDialog&>(d);
    // AddPage returns false while the dialog is open.
    refused = !o.AddPage(orphanParent, "丙");
    roots = qobject_cast<QTreeWidget*>(o.GetDlgItem(COptionsDialog::kTree)->Widget())->topLevelItemCount();
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  EXPECT_TRUE(refused);
  EXPECT_EQ(roots, 2);
}

TEST_F(OptionsDialogTest, TreeTracksThePointerAndAsksForTitles) {
  Page a(301), b(302);
  std::string longTitle;
  // Each character is 3 bytes in UTF-8, so the title is 300 bytes.
  for (int i = 0; i < 100; ++i) longTitle += "长";  // 300 bytes: more than the tree's buffer
  COptionsDialog dlg;
  dlg.AddPage(a, "常规");
  dlg.AddPage(b, longTitle, &a);
  DWORD style = 0;
  std::string first, second;
  CDialog::SetModalHook([&](CDialog& d) {
    auto& o = static_cast<COptionsDialog&>(d);
    style = o.Tree().GetStyle();
    HTREEITEM top = qobject_cast<QTreeWidget*>(o.Tree().Widget())->topLevelItem(0);
    first = o.Tree().GetItemText(top);
    second = o.Tree().GetItemText(top->child(0));
    d.EndDialog(IDOK);
  });
  dlg.DoModal();
  EXPECT_TRUE(style & TVS_TRACKSELECT);
  EXPECT_EQ(first, "常规");
  // At most the buffer: 86 whole characters (258 bytes) and the terminator fit in 260 bytes.
  EXPECT_EQ(second, longTitle.substr(0, 258));
}

}  // namespace
