/*
 * Checks the file-dialog layer from several sides. It converts pipe-separated filter strings to
 * desktop filters and completes default suffixes. CFileDialog itself runs through the replaceable
 * Services hooks (saveFile, openFiles, messageBox), which the tests swap for lambdas. The fixture
 * resets those hooks after each test, so a stub never leaks into the next one. The real desktop
 * dialogs are opened last, once hooks are back to their defaults, to check that every detail
 * column is visible.
 */
#include "platform/ui/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/property_page.h"
#include "platform/ui/services.h"
#include "tests/support/file_dialog_probe.h"

namespace {

TEST(FileDialog, FilterStringsBecomeDesktopFilters) {
  using platform::ui::FileDialogFilter;
  // Each description|pattern pair becomes "description (patterns)", and pairs are joined with
  // ";;". The trailing "||" ends the list, and "*.*" becomes "*".
  EXPECT_EQ(FileDialogFilter("文件列表(*.VPL)|*.vpl|所有文件(*.*)|*.*||"), "文件列表(*.VPL) (*.vpl);;所有文件(*.*) (*)");
  // Several patterns separated by ';' end up space-separated inside one pair of parentheses.
  EXPECT_EQ(FileDialogFilter("Media|*.mpg;*.avi||"), "Media (*.mpg *.avi)");
  EXPECT_EQ(FileDialogFilter(""), "");
}

TEST(FileDialog, DefaultSuffixCompletesOnlyNamesWithoutExtension) {
  using platform::ui::CompleteFileName;
  // A "*." or "." prefix on the default suffix is dropped before it is appended. A name that
  // already has an extension keeps it, and an empty suffix leaves the name alone.
  EXPECT_EQ(CompleteFileName("/tmp/list", "*.vpl"), "/tmp/list.vpl");
  EXPECT_EQ(CompleteFileName("/tmp/list.txt", "vpl"), "/tmp/list.txt");
  // The dot in the folder name "tmp.d" does not count as an extension; only the last path
  // component is looked at.
  EXPECT_EQ(CompleteFileName("/tmp.d/list", ".bmp"), "/tmp.d/list.bmp");
  EXPECT_EQ(CompleteFileName("/tmp/list", ""), "/tmp/list");
}

class FileDialogServices : public ::testing::Test {
 protected:
  void TearDown() override { platform::ui::ResetServices(); }
};

TEST_F(FileDialogServices, SaveAsksBeforeReplacingAndPassesTheProposedName) {
  const auto folder = std::filesystem::temp_directory_path() / "morvane-file-dialog-test";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "old.vpl") << "x";
  platform::ui::FileDialogRequest seen;
  std::string answer = (folder / "old").string();
  // The stub records the request it receives and answers with whatever `answer` holds at the time
  // of each DoModal call.
  platform::ui::Services().saveFile = [&](const platform::ui::FileDialogRequest& r) -> std::optional<std::string> {
    seen = r;
    return answer;
  };
  int questions = 0, reply = IDNO;
  platform::ui::Services().messageBox = [&](HWND, const std::string&, const std::string&, UINT type) {
    ++questions;
    // Masking with 0x0F keeps only the button-set bits of the message box type. The question must
    // offer Yes and No.
    EXPECT_EQ(type & 0x0F, MB_YESNO);
    return reply;
  };
  CFileDialog dialog(false, "*.vpl", "default.vpl", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "文件列表(*.VPL)|*.vpl|所有文件(*.*)|*.*||");
  dialog.SetInitialFolder(folder.string());
  // Traced: the stub returns folder/old, completion gives old.vpl, and the file written above
  // exists. OFN_OVERWRITEPROMPT then asks once, the reply is IDNO, so the result is IDCANCEL.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);  // "old" became old.vpl, which exists: answered No
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(seen.initialPath, (folder / "default.vpl").string());
  // The desktop dialog is not asked to confirm on its own; the question comes only through
  // messageBox, after the suffix is added.
  EXPECT_FALSE(seen.confirmOverwrite);
  reply = IDYES;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), (folder / "old.vpl").string());
  answer = (folder / "new").string();
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // new.vpl does not exist, so no question is asked and the count stays at 2 from the two old.vpl
  // runs.
  EXPECT_EQ(questions, 2);  // a new file is not asked about
  EXPECT_EQ(dialog.GetPathName(), (folder / "new.vpl").string());
  // A stub returning an empty optional stands for the user cancelling; DoModal then reports
  // IDCANCEL and the path name is cleared.
  platform::ui::Services().saveFile = [](const platform::ui::FileDialogRequest&) { return std::optional<std::string>(); };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetPathName(), "");
  std::filesystem::remove_all(folder);
}

TEST_F(FileDialogServices, OpenReturnsTheChosenFiles) {
  platform::ui::Services().openFiles = [](const platform::ui::FileDialogRequest& r) {
    // OFN_ALLOWMULTISELECT must reach the request as `multiple`.
    EXPECT_TRUE(r.multiple);
    return std::vector<std::string>{"/a.mpg", "/b.mpg"};
  };
  CFileDialog dialog(true, "", "", OFN_ALLOWMULTISELECT, "Media|*.mpg||");
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathNames().size(), 2u);
  // GetPathName gives the first of the chosen files.
  EXPECT_EQ(dialog.GetPathName(), "/a.mpg");
}

class RefusingPage : public CPropertyPage {
 public:
  RefusingPage() : CPropertyPage(DialogTemplate{403, "Page", 100, 50, {}}) {}
  // Leaving the page is allowed only when allowLeave is set; the base OnSetActive is left as it
  // is.
  BOOL OnKillActive() override { return allowLeave; }
  bool allowLeave = false;
};

TEST(PropertyPage, DefaultsAcceptAndPagesDecide) {
  RefusingPage page;
  EXPECT_TRUE(page.OnSetActive());
  EXPECT_FALSE(page.OnKillActive());
  page.allowLeave = true;
  EXPECT_TRUE(page.OnKillActive());
}

// The desktop's open, save and folder dialogs open wide enough for every column of their
// detail view (name, size, type, date).
TEST_F(FileDialogServices, EveryDialogShowsAllItsColumns) {
  platform::ui::EnsureApplication();
  using platform::ui::Services;
  const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
      {"open", [] { Services().openFiles(platform::ui::FileDialogRequest{}); }},
      {"save", [] { Services().saveFile(platform::ui::FileDialogRequest{}); }},
      {"folder", [] { Services().pickFolder(nullptr, "", ""); }},
  };
  for (const auto& [name, open] : dialogs) {
    SCOPED_TRACE(name);
    // The probe is constructed before the dialog opens, and what its Look() reports is checked for
    // every column.
    test_support::FileDialogProbe probe;
    open();
    test_support::ExpectEveryColumnShown(probe.Look());
  }
}

}  // namespace
