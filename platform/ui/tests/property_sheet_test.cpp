// The sheet of pages on tabs: pages made on first show, a page that refuses to go keeps the
// tab, OK applies and Cancel resets only the pages that were made, Esc is Cancel.
#include <memory>

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/property_sheet.h"

namespace {

class CountingPage : public CPropertyPage {
 public:
  explicit CountingPage(const std::string& title, int cy = 60)
      : CPropertyPage(DialogTemplate{0, title, 120, cy, {{ControlKind::Text, 10, title, 4, 4, 60, 10}}}) {}
  BOOL OnInitDialog() override {
    ++made;
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnKillActive() override { return mayLeave; }
  BOOL OnApply() override {
    ++applied;
    return TRUE;
  }
  void OnReset() override { ++reset; }
  int made = 0, applied = 0, reset = 0;
  bool mayLeave = true;
};

struct Sheet : ::testing::Test {
  void SetUp() override { platform::ui::EnsureApplication(); }
  void TearDown() override { CDialog::SetModalHook(nullptr); }

  // Runs the sheet with `act` inside its modal loop; returns DoModal's result.
  int Run(CPropertySheet& sheet, std::function<void(CPropertySheet&)> act) {
    // `act` must end the sheet (a fatal failure ends it with -2).
    auto run = std::make_shared<std::function<void()>>([&sheet, act] {
      act(sheet);
      if (::testing::Test::HasFatalFailure()) sheet.EndDialog(-2);
    });
    CDialog::SetModalHook([run](CDialog&) {
      const auto keep = run;           // the hook ends with the next line
      CDialog::SetModalHook(nullptr);  // later dialogs run normally
      (*keep)();
    });
    return sheet.DoModal();
  }

  CountingPage first{"一"}, second{"二", 90}, third{"三"};
};

TEST_F(Sheet, TabsShowThePagesAndARefusingPageKeepsItsTab) {
  CPropertySheet sheet("设置", {&first, &second, &third}, 1);
  const int code = Run(sheet, [&](CPropertySheet& s) {
    ASSERT_TRUE(s.TabBar());
    EXPECT_EQ(3, s.TabBar()->count());
    EXPECT_EQ("二", s.TabBar()->tabText(1).toStdString());
    EXPECT_EQ(1, s.GetActiveIndex());
    EXPECT_EQ(1, s.TabBar()->currentIndex());
    EXPECT_EQ(0, first.made);  // made only when first shown
    EXPECT_EQ(1, second.made);
    s.TabBar()->setCurrentIndex(2);  // a click on the tab
    EXPECT_EQ(2, s.GetActiveIndex());
    EXPECT_TRUE(third.IsWindowVisible());
    EXPECT_FALSE(second.IsWindowVisible());
    third.mayLeave = false;
    s.TabBar()->setCurrentIndex(0);
    EXPECT_EQ(2, s.GetActiveIndex());
    EXPECT_EQ(2, s.TabBar()->currentIndex());
    EXPECT_EQ(0, first.made);
    third.mayLeave = true;
    s.OnOK();
  });
  EXPECT_EQ(IDOK, code);
  EXPECT_EQ(0, first.applied);
  EXPECT_EQ(1, second.applied);
  EXPECT_EQ(1, third.applied);
  EXPECT_EQ(0, second.reset + third.reset);
}

TEST_F(Sheet, CancelAndEscResetTheMadePagesAndAnOutOfRangeStartShowsTheFirst) {
  CPropertySheet sheet("设置", {&first, &second, &third}, 7);
  const int code = Run(sheet, [&](CPropertySheet& s) {
    EXPECT_EQ(0, s.GetActiveIndex());
    EXPECT_FALSE(s.SetActivePage(3));
    ASSERT_TRUE(s.SetActivePage(2));
    QTest::keyClick(third.GetDlgItem(10)->Widget(), Qt::Key_Escape);  // Esc on a page is the sheet's
  });
  EXPECT_EQ(IDCANCEL, code);
  EXPECT_EQ(1, first.reset);
  EXPECT_EQ(0, second.reset);
  EXPECT_EQ(1, third.reset);
  EXPECT_EQ(0, first.applied + third.applied);
}

TEST_F(Sheet, OkStaysWhileTheShownPageRefusesToGo) {
  CPropertySheet sheet("设置", {&first, &second}, 0);
  Run(sheet, [&](CPropertySheet& s) {
    first.mayLeave = false;
    s.OnOK();
    EXPECT_TRUE(s.Widget()->isVisible());
    EXPECT_EQ(0, first.applied);
    first.mayLeave = true;
    s.OnOK();
    EXPECT_FALSE(s.Widget()->isVisible());
  });
  EXPECT_EQ(1, first.applied);
}

}  // namespace
