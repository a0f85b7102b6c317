/*
 * Tests the error dialog through a modal hook that records what it shows, toggles the details pane
 * twice, and tries Escape and close before ending the dialog with an OK click. Other tests cover
 * the icon for a given style and the replaceable runner used by the error-by-number path.
 */
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/dialog_template.h"
#include "toolkit/ui/error_dialog.h"

namespace {

// The state captured inside the modal hook, read after ShowErrorDialogText returns.
struct Seen {
  std::string title;
  bool detailsEnabled = false;
  std::string pane;
  std::string buttonText;
  int collapsedHeight = 0;
  int expandedHeight = 0;
  int afterTwoToggles = 0;
  std::string buttonAfterTwo;
  bool stillOpenAfterEscAndClose = false;
  bool hasIcon = false;
  QPoint iconAt;
  bool ignoreEnabled = true;
};

Seen RunDialog(const std::string& message, const char* title, UINT style, const char* detail, int* result) {
  Seen seen;
  CDialog::SetModalHook([&](CDialog& d) {
    auto& dlg = static_cast<CErrorDialog&>(d);
    seen.title = dlg.GetWindowText();
    seen.detailsEnabled = dlg.GetDlgItem(CErrorDialog::kDetailsButton)->IsWindowEnabled();
    seen.ignoreEnabled = dlg.GetDlgItem(CErrorDialog::kIgnoreButton)->IsWindowEnabled();
    seen.pane = dlg.GetDlgItem(CErrorDialog::kDetailEdit)->GetWindowText();
    seen.buttonText = dlg.GetDlgItem(CErrorDialog::kDetailsButton)->GetWindowText();
    seen.collapsedHeight = dlg.Widget()->height();
    seen.hasIcon = dlg.IconStatic() != nullptr;
    if (seen.hasIcon) seen.iconAt = dlg.IconStatic()->geometry().topLeft();
    dlg.ToggleDetails();
    seen.expandedHeight = dlg.Widget()->height();
    dlg.ToggleDetails();
    seen.afterTwoToggles = dlg.Widget()->height();
    seen.buttonAfterTwo = dlg.GetDlgItem(CErrorDialog::kDetailsButton)->GetWindowText();
    // Escape and close are both expected to leave the dialog open; only the OK command sent next
    // ends it.
    QTest::keyClick(dlg.Widget(), Qt::Key_Escape);
    dlg.Widget()->close();
    seen.stillOpenAfterEscAndClose = dlg.IsModalRunning() && dlg.Widget()->isVisible();
    dlg.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
  });
  *result = ShowErrorDialogText(message, title, style, detail);
  CDialog::SetModalHook(nullptr);
  return seen;
}

// Drops each carriage return that directly precedes a line feed, so "a\r\nb" becomes "a\nb" while
// a lone carriage return stays.
std::string Unix(const std::string& s) {
  std::string lf;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] != '\r' || i + 1 == s.size() || s[i + 1] != '\n') lf += s[i];
  return lf;
}

class ErrorDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ui::EnsureApplication(); }
};

TEST_F(ErrorDialogTest, WithoutDetailTheButtonIsDisabledAndPaneSaysSo) {
  int result = 0;
  const Seen seen = RunDialog("文件无法打开", nullptr, MB_ICONEXCLAMATION, nullptr, &result);
  // The dialog ended through OK returns 1.
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(seen.detailsEnabled);
  EXPECT_FALSE(seen.ignoreEnabled);
  EXPECT_EQ(seen.pane, "没有详细信息！");
  EXPECT_EQ(seen.title, "MorvaneLumora III");
  EXPECT_EQ(seen.buttonText, "详细资料 >>");
  EXPECT_TRUE(seen.stillOpenAfterEscAndClose);
}

TEST_F(ErrorDialogTest, EmptyDetailStillEnablesAndWrapsInIntroAndHint) {
  int result = 0;
  const Seen seen = RunDialog("x", "标题", MB_ICONINFORMATION, "", &result);
  EXPECT_TRUE(seen.detailsEnabled);
  EXPECT_EQ(seen.title, "标题");
  // Even an empty detail enables the button and is wrapped between the intro line and the help
  // hint.
  EXPECT_EQ(seen.pane, Unix("当前问题由于：\r\n\r\n\r\n\r\n如果该问题你无法解决，请参阅帮助文件或与Morvane公司技术支持联系。"));
}

TEST_F(ErrorDialogTest, DetailsToggleChangesHeightToMarkersAndBack) {
  int result = 0;
  const Seen seen = RunDialog("x", "", MB_ICONEXCLAMATION, "/tmp/a.mp3", &result);
  EXPECT_EQ(seen.title, "MorvaneLumora III");  // an empty title counts as none
  // Collapsed height is 79 dialog units, and expanded height adds 110 for 189.
  EXPECT_EQ(seen.collapsedHeight, DluToPixelsY(7 + 72));
  EXPECT_EQ(seen.expandedHeight, DluToPixelsY(79 + 110));
  EXPECT_EQ(seen.afterTwoToggles, seen.collapsedHeight);
  EXPECT_EQ(seen.buttonAfterTwo, "详细资料 >>");
  EXPECT_NE(seen.pane.find("/tmp/a.mp3"), std::string::npos);
}

TEST_F(ErrorDialogTest, IconOnlyForKnownStylesAtMarker) {
  int result = 0;
  // Styles 0 and 0x50 show no icon; 0x30 shows one at (12,7) in dialog units.
  for (UINT style : {0u, 0x50u}) EXPECT_FALSE(RunDialog("x", nullptr, style, nullptr, &result).hasIcon) << style;
  const Seen seen = RunDialog("x", nullptr, 0x30, nullptr, &result);
  ASSERT_TRUE(seen.hasIcon);
  EXPECT_EQ(seen.iconAt, QPoint(DluToPixelsX(12), DluToPixelsY(7)));
}

TEST_F(ErrorDialogTest, ByNumberUsesStringTableAndRunnerCanBeReplaced) {
  std::vector<toolkit::ErrorDialogRequest> seen;
  toolkit::SetErrorDialogRunner([&](const toolkit::ErrorDialogRequest& r) {
    seen.push_back(r);
    return 1;
  });
  // Message 109 comes from the string table. A null title reaches the runner empty, and any
  // detail, here "d", sets hasDetail.
  EXPECT_EQ(ShowErrorDialog(109, MB_ICONINFORMATION, "d"), 1);
  toolkit::SetErrorDialogRunner(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "文件操作失败！");
  EXPECT_TRUE(seen[0].title.empty());
  EXPECT_TRUE(seen[0].hasDetail);
}

}  // namespace
