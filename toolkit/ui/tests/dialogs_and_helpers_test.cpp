/*
 * Tests the about dialog, the folder browser, shortcut resolution and the speaker mute helpers.
 * Modal dialogs are driven by static hooks that run while the dialog is open, read its state and
 * end it. Each test resets its hook afterwards, so later dialogs open normally.
 */
#include <cstdlib>
#include <fstream>

#include <QCheckBox>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ui/string_table.h"
#include "toolkit/ui/about_dialog.h"
#include "toolkit/ui/folder_browser.h"
#include "toolkit/ui/system_helpers.h"
#include "tests/support/file_dialog_probe.h"

namespace {

TEST(AboutDialog, VersionTextNormalized) {
  // The comma-and-blank separators become dots; empty text stays empty.
  EXPECT_EQ(toolkit::NormalizeVersionText("3, 0, 0, 1"), "3.0.0.1");
  EXPECT_EQ(toolkit::NormalizeVersionText(""), "");
  EXPECT_FALSE(GetFileVersionText().empty());
  EXPECT_EQ(GetFileVersionText().find(' '), std::string::npos);
}

TEST(AboutDialog, ShowsVersionOnWhite) {
  platform::ui::EnsureApplication();
  CAboutDialog about("关于MorvaneLumora III", 189);
  std::string version, caption;
  QColor corner;
  // The hook runs inside DoModal: it captures what is shown and ends the dialog so DoModal returns
  // IDOK.
  CDialog::SetModalHook([&](CDialog& d) {
    version = static_cast<CAboutDialog&>(d).VersionShown();
    caption = d.GetWindowText();
    // A pixel 3 pixels in from the bottom-right corner shows the background colour.
    corner = d.Widget()->grab().toImage().pixelColor(d.Widget()->width() - 3, d.Widget()->height() - 3);
    d.EndDialog(IDOK);
  });
  EXPECT_EQ(about.DoModal(), IDOK);
  CDialog::SetModalHook(nullptr);
  EXPECT_EQ(version, GetFileVersionText());
  EXPECT_EQ(caption, "关于MorvaneLumora III");
  EXPECT_EQ(corner, QColor(255, 255, 255));
}

TEST(AboutDialog, ThreeContactLinks) {
  platform::ui::EnsureApplication();
  CAboutDialog about("关于MorvaneLumora III", 189);
  std::vector<std::pair<std::string, std::string>> links;  // target, text
  CDialog::SetModalHook([&](CDialog& d) {
    for (QWidget* w : d.Widget()->findChildren<QWidget*>())
      if (auto* link = dynamic_cast<CHyperLink*>(CWnd::FromWidget(w))) links.emplace_back(link->GetURL(), link->GetWindowText());
    d.EndDialog(IDOK);
  });
  about.DoModal();
  CDialog::SetModalHook(nullptr);
  ASSERT_EQ(links.size(), 3u);  // the support mail and two web sites
  int mail = 0, web = 0;
  for (const auto& [target, text] : links) {
    // Only the mail link is matched by its prefix. A web link counts only when its shown text
    // equals its http target.
    if (target.rfind("mailto:", 0) == 0) ++mail;
    else if (target == text && target.rfind("http", 0) == 0) ++web;
  }
  EXPECT_EQ(mail, 1);
  EXPECT_EQ(web, 2);
}

class FolderBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    // String 5001 supplies the browser title, and two real subfolders give something to choose.
    platform::ui::RegisterStrings({{5001, "选择捕获文件夹"}});
    std::filesystem::create_directories(root() / "a");
    std::filesystem::create_directories(root() / "b");
  }
  void TearDown() override { CFolderBrowseDialog::SetTestHook(nullptr); }
  std::filesystem::path root() const { return dir.path().toStdString(); }
  QTemporaryDir dir;
};

TEST_F(FolderBrowserTest, SecondBrowserOpensAtFirstChoiceAndCheckBoxStateSurvives) {
  const std::string a = (root() / "a").string();
  std::string openedAt, status;
  // Acts as the user: records the opening folder and status line, and tries a title change while
  // open. It then ticks the check box, selects folder a and accepts.
  CFolderBrowseDialog::SetTestHook([&](CFolderBrowseDialog& b) {
    QFileDialog* d = b.DialogWindow();
    openedAt = d->directory().absolutePath().toStdString();
    status = b.StatusText();
    b.SetTitle("changed while open");
    if (auto* box = d->findChild<QCheckBox*>()) box->setChecked(true);
    d->selectFile(QString::fromStdString(a));
    static_cast<QDialog*>(d)->done(QDialog::Accepted);
  });
  CFolderBrowser first(nullptr, 5001);
  EXPECT_EQ(first.Title(), "选择捕获文件夹");
  first.SetCheckBox("保存后打开文件夹", false);
  ASSERT_TRUE(first.DoModal());
  EXPECT_EQ(first.ChosenPath(), a);
  EXPECT_TRUE(first.IsChecked());
  EXPECT_EQ(first.Title(), "选择捕获文件夹");  // setters do nothing while open
  EXPECT_EQ(toolkit::LastChosenFolder(), a);
  // The second browser opens at the first one's choice, and the hook overwrites openedAt and
  // status during this run.
  CFolderBrowser second(nullptr, 5001);
  ASSERT_TRUE(second.DoModal());
  EXPECT_EQ(openedAt, a);
  EXPECT_EQ(status, a);
}

// With its status line and check box, the folder browser is wide enough for every column
// of its detail view.
TEST_F(FolderBrowserTest, ShowsAllItsColumns) {
  test_support::FileDialogProbe probe;
  CFolderBrowser browser(nullptr, 5001);
  browser.SetCheckBox("保存后打开文件夹", false);
  // No folder is chosen here, so DoModal gives false; only the probe's look at the open dialog is
  // checked.
  EXPECT_FALSE(browser.DoModal());
  test_support::ExpectEveryColumnShown(probe.Look());
}

TEST_F(FolderBrowserTest, CancelAndMissingFolderChooseNothing) {
  // A remembered folder b lets the later check show it survives a cancel and a failed choice.
  toolkit::SetLastChosenFolder((root() / "b").string());
  CFolderBrowseDialog::SetTestHook([](CFolderBrowseDialog& b) { b.DialogWindow()->reject(); });
  CFolderBrowseDialog cancelled(nullptr, "", 0);
  // Title id 0 is refused.
  EXPECT_FALSE(cancelled.SetTitleId(0));
  EXPECT_FALSE(cancelled.DoModal());
  EXPECT_TRUE(cancelled.ChosenPath().empty());
  const std::string gone = (root() / "gone").string();
  CFolderBrowseDialog::SetTestHook([&](CFolderBrowseDialog& b) {
    b.DialogWindow()->selectFile(QString::fromStdString(gone));
    static_cast<QDialog*>(b.DialogWindow())->done(QDialog::Accepted);
  });
  // Accepting a folder that does not exist chooses nothing and leaves the remembered folder
  // unchanged.
  CFolderBrowseDialog missing(nullptr, root().string(), 0);
  EXPECT_FALSE(missing.DoModal());
  EXPECT_EQ(toolkit::LastChosenFolder(), (root() / "b").string());  // only real folders are kept
}

TEST(SystemHelpers, ShortcutsResolveLinksOrGiveNothing) {
  QTemporaryDir dir;
  const std::filesystem::path root = dir.path().toStdString();
  std::ofstream(root / "movie.mpg") << "x";
  // The symbolic link is resolved through canonical to the real file.
  std::filesystem::create_symlink(root / "movie.mpg", root / "link.mpg");
  EXPECT_EQ(ResolveShortcut((root / "link.mpg").string()), (root / "movie.mpg").string());
  std::ofstream(root / "clip.desktop") << "[Desktop Entry]\nType=Link\nURL=file://" << (root / "movie.mpg").string()
                                      << "\n";
  EXPECT_EQ(ResolveShortcut((root / "clip.desktop").string()), (root / "movie.mpg").string());
  // A desktop entry that is not Type=Link resolves to nothing.
  std::ofstream(root / "app.desktop") << "[Desktop Entry]\nType=Application\nExec=x\n";
  EXPECT_EQ(ResolveShortcut((root / "app.desktop").string()), "");
  EXPECT_EQ(ResolveShortcut(""), "");
  // A missing file is neither a symbolic link nor a .desktop entry, so the result is empty.
  EXPECT_EQ(ResolveShortcut((root / "none.lnk").string()), "");
  EXPECT_FALSE(IsWin9x());
  EXPECT_TRUE(RealMediaSupported());
}

TEST(SystemHelpers, NoMixerMeansNotMuted) {
  QTemporaryDir dir;
  const std::string config = dir.filePath("empty.conf").toStdString();
  std::ofstream(config) << "\n";
  // Pointing ALSA at an empty configuration leaves no mixer; the variable is removed afterwards so
  // later tests are unaffected.
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  SetSpeakerMute(true);  // nothing to do, nothing breaks
  EXPECT_FALSE(IsSpeakerMuted());
  unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
