// The main form offscreen on virtual drives with generated images.
#include <fstream>

#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QMouseEvent>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "platform/base/device_broadcast.h"
#include "platform/ui/art_catalog.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/resources.h"
#include "programs/varnripper/ui/resource_ids.h"
#include "programs/varnripper/ui/resources.h"
#include "programs/varnripper/ui/help_file.h"
#include "programs/varnripper/ui/main_form.h"
#include "programs/varnripper/ui/progress_form.h"
#include "platform/ui/services.h"
#include "toolkit/ui/about_dialog.h"
#include "toolkit/ui/folder_browser.h"
#include "tests/support/event_pump.h"
#include "tests/support/message_box_answers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"

namespace varnripper {
namespace {
namespace fs = std::filesystem;

// Fixture for every MainForm test: SetUp writes a drives file naming two fixture cue sheets under
// the letters E and H and points MORVANE_DRIVES at it, and Paths() sends the form's settings files
// into the sandbox. Tests that need other discs rewrite drives_ before they construct the form,
// and the variable still names the same file.
class MainForm : public ::testing::Test {
 protected:
  // The application object is created first and the program's resources registered next, before
  // any form in a test is built. The drives file is then written from scratch on each run.
  void SetUp() override {
    platform::ui::EnsureApplication();
    platform::ui::RegisterProgramResources(Resources());
    drives_ = sandbox_.Root() / "drives.ini";
    // D: is empty, F: holds a disc whose third track is data, then a gap in the letters.
    std::ofstream(drives_) << "[Drives]\nE=" << test_support::FixturePath("ripper/extra.cue").string()
                           << "\nH=" << test_support::FixturePath("ripper/high.cue").string() << "\n";
    // Held in a member so the override lasts as long as the fixture does.
    env_ = std::make_unique<test_support::ScopedEnv>("MORVANE_DRIVES", drives_.string());
  }

  // Runs the form modally; `check` sees it once it runs, then it is cancelled.
  void Run(TfrmMain& form, const std::function<void(TfrmMain&)>& check) {
    // The hook is called for every dialog that goes modal, including ones opened from inside the
    // form, so it ignores anything that is not this form. `check` runs inside the form's modal
    // loop, and EndDialog(IDCANCEL) is what lets DoModal return.
    CDialog::SetModalHook([&](CDialog& dialog) {
      if (&dialog != &form) return;
      check(form);
      form.EndDialog(IDCANCEL);
    });
    // Blocks until the hook above ends the form.
    form.DoModal();
    // The hook captures `form` and `check` by reference, so it is cleared before they go out of
    // scope and cannot be called by a later dialog.
    CDialog::SetModalHook(nullptr);
  }

  // Both files sit in the sandbox's settings folder; neither is created here. The third member is
  // left value-initialised.
  MainFormPaths Paths() const { return {sandbox_.SettingsFolder() / "VarnRipper.ini", sandbox_.SettingsFolder() / "Preset.ini", {}}; }

  // Gives each test its own root and settings folder.
  test_support::XdgSandbox sandbox_;
  // The drives file that MORVANE_DRIVES names; tests overwrite it through this path.
  fs::path drives_;
  std::unique_ptr<test_support::ScopedEnv> env_;
};

// With the fixture's drives the first listing comes from extra.cue under E: three items, the third
// shown as non-CD audio data. The track list widget itself is disabled while the form runs.
TEST_F(MainForm, ListsTheFirstDriveWithItsDataTrackAndTheSecondByItsOwnLetter) {
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    const TrackListing& listing = f.Listing();
    // Fatal, so that the item indexes below stay in range.
    ASSERT_EQ(listing.items.size(), 3u);
    EXPECT_EQ(f.Tracks().GetItemText(0, 0), "曲目 1");
    EXPECT_EQ(f.Tracks().GetItemText(2, 0), "非CD音频数据");
    // End sector as read from the fixture's second track.
    EXPECT_EQ(listing.items[1].info.EndSector, 290);
    // The file name is built from the drive letter and a two-digit track number.
    EXPECT_EQ(listing.items[0].info.CdaFileName, "E:\\Track01.cda");
    EXPECT_FALSE(f.Tracks().Widget()->isEnabled());
  });
}

// The menu hook answers ID_DRIVE_FIRST + 1, picking the second drive entry. The listing must then
// come from H, the letter written in that entry, and not from the first letter plus the index,
// which would give F.
TEST_F(MainForm, TheSecondDriveTakesItsLetterFromItsEntry) {
  TfrmMain form(Paths());
  CMenu::SetTrackHook([](QMenu&) -> UINT { return ID_DRIVE_FIRST + 1; });
  Run(form, [](TfrmMain& f) {
    // A second round re-selects the drive that is already open and must give the same listing.
    for (int round = 0; round < 2; ++round) {
      // Sending BN_CLICKED for the drive button opens its menu, which the track hook answers at
      // once.
      f.SendMessage(WM_COMMAND, MAKELONG(IDC_CDROM_UNITS, BN_CLICKED), 0);
      ASSERT_EQ(f.Listing().items.size(), 2u);
      EXPECT_EQ(f.Listing().items[0].info.CdaFileName, "H:\\Track05.cda");  // not E: + 1
      EXPECT_EQ(f.Tracks().GetItemText(0, 0), "曲目 5");
    }
  });
  // Cleared so later tests get real menu tracking again.
  CMenu::SetTrackHook(nullptr);
}

// No settings file exists when the form starts. Changing an option and closing must still leave it
// absent, while the in-memory settings change.
TEST_F(MainForm, WithoutASettingsFileNothingIsWritten) {
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    f.ShowPage(2);
    // Channel buttons are numbered from IDC_CHANNEL_DUAL, and the offset equals the stored
    // channel: +3 gives Channel 3.
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_CHANNEL_DUAL + 3, BN_CLICKED), 0);
    EXPECT_EQ(f.Settings().Channel, 3);
    EXPECT_FALSE(f.Settings().OutputDir.empty());  // the music folder, not nothing
    f.OnCancel();
  });
  // Paths() builds the same sandbox paths again, so this is the file the form was given.
  EXPECT_FALSE(fs::exists(Paths().settingsFile));
}

// Starts from a file holding only BitrateIndex. Closing writes the new channel and keeps the index
// it read.
TEST_F(MainForm, SettingsAreSavedIntoAnExistingFile) {
  fs::create_directories(sandbox_.SettingsFolder());
  std::ofstream(Paths().settingsFile) << "[MP3]\nBitrateIndex=11\n";
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    // Index 11 is read back as a bit rate of 16, the same value the bit-rate menu's last item
    // gives below.
    EXPECT_EQ(f.Settings().BitRate(), 16);
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_CHANNEL_DUAL + 2, BN_CLICKED), 0);
    f.OnCancel();  // closing saves
  });
  std::ifstream in(Paths().settingsFile);
  // Reads the whole file into one string through stream-buffer iterators.
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(text.find("Channel=2"), std::string::npos);
  EXPECT_NE(text.find("BitrateIndex=11"), std::string::npos);
}

// Ended (logout, SIGTERM) while the start-up box about missing drives is open: the settings
// were not read yet, so the user's file keeps what it holds.
TEST_F(MainForm, EndedBeforeTheSettingsWereReadLeavesTheSettingsFile) {
  // A Drives section with no entries gives no drives, so start-up shows the no-drives box before
  // anything else.
  const fs::path noDrives = sandbox_.Root() / "no-drives.ini";
  std::ofstream(noDrives) << "[Drives]\n";
  // A local override on top of the fixture's, in force for this test only.
  test_support::ScopedEnv drives("MORVANE_DRIVES", noDrives.string());
  fs::create_directories(sandbox_.SettingsFolder());
  // User values that the form must not overwrite; each is searched for again after the form
  // closes.
  const std::string userSettings = "[CDRipper]\nOutputDir=" + sandbox_.Root().string() +
                                   "/\nOutputType=1\n[MP3]\nChannel=3\nBitrateIndex=11\n";
  std::ofstream(Paths().settingsFile) << userSettings;
  TfrmMain form(Paths());
  int boxes = 0;
  auto& services = platform::ui::Services();
  // Saved so that the real message box service can be put back after the run.
  const auto previous = services.messageBox;
  // Every box is counted and answered OK. When the no-drives box appears, WM_ENDSESSION with TRUE
  // is sent to the form while the box is still open, as a session end would arrive.
  services.messageBox = [&](HWND, const std::string& text, const std::string&, UINT) {
    ++boxes;
    if (text.find("未发现任何光盘驱动器") != std::string::npos) form.SendMessage(WM_ENDSESSION, TRUE, 0);
    return IDOK;
  };
  // OnCancel normally saves (see SettingsAreSavedIntoAnExistingFile), so the file keeping its
  // contents shows that the early session end prevented the save.
  Run(form, [](TfrmMain& f) { f.OnCancel(); });
  services.messageBox = previous;
  // Only the no-drives box may appear; nothing follows it after the session end.
  EXPECT_EQ(boxes, 1);
  std::ifstream in(Paths().settingsFile);
  const std::string after(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(after.find("Channel=3"), std::string::npos) << after;
  EXPECT_NE(after.find("OutputType=1"), std::string::npos) << after;
  EXPECT_NE(after.find("BitrateIndex=11"), std::string::npos) << after;
}

// Clicks the check box of a row of the track list.
void ClickCheckBox(CListCtrl& list, int row, Qt::KeyboardModifiers modifiers) {
  // The list control wraps a QTreeView; it is looked up as a child. An ASSERT here returns only
  // from this helper, not from the calling test.
  auto* view = list.Widget()->findChild<QTreeView*>();
  ASSERT_NE(view, nullptr);
  // The rectangle of column 0 in the given row.
  const QRect cell = view->visualRect(view->model()->index(row, 0));
  // Pressed 10 pixels in from the cell's left edge at its vertical centre, where the check box is
  // drawn.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, QPoint(cell.left() + 10, cell.center().y()));
}

TEST_F(MainForm, ShiftPressOnACheckedItemChecksTheRangeBeforeIt) {
  // Replaces the fixture's drives with one disc of three tracks.
  std::ofstream(drives_) << "[Drives]\nE=" << test_support::FixturePath("ripper/tones.cue").string() << "\n";
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    CListCtrl& list = f.Tracks();
    ASSERT_EQ(list.GetItemCount(), 3);
    // A plain press checks one item and gives it the focus.
    ClickCheckBox(list, 1, Qt::NoModifier);
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(list.GetItemState(1, LVIS_FOCUSED) & LVIS_FOCUSED);
    // With Shift, from the first item (nothing checked before it) up to the pressed one.
    list.SetCheck(1, false);
    ClickCheckBox(list, 2, Qt::ShiftModifier);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(list.GetCheck(i)) << i;
    EXPECT_TRUE(list.GetItemState(2, LVIS_FOCUSED) & LVIS_FOCUSED);
    // The status text counts the checked tracks, three here.
    EXPECT_EQ(f.GetDlgItem(IDC_SELECTION_TEXT)->GetWindowText(), "共选中了3首曲目");
    // A press that unchecks leaves the others alone.
    ClickCheckBox(list, 1, Qt::ShiftModifier);
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_TRUE(list.GetCheck(0));
  });
}

TEST_F(MainForm, SelectAllTogglesAndItsMenuItemFollowsTheButton) {
  std::ofstream(drives_) << "[Drives]\nE=" << test_support::FixturePath("ripper/tones.cue").string() << "\n";
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    // The second item of the second top-level menu, read straight from the menu's item tree.
    const auto menuText = [&f] { return f.GetMenu()->GetSafeHmenu()->items[1].sub->items[1].text; };
    EXPECT_EQ(menuText(), "全部选择(&A)");
    // The button checks every track, and its own label and the menu item's label both switch to
    // the deselect text.
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_SELECT_ALL, BN_CLICKED), 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.Tracks().GetCheck(i)) << i;
    EXPECT_EQ(f.GetDlgItem(IDC_SELECT_ALL)->GetWindowText(), "取消全选");
    EXPECT_EQ(menuText(), "取消全选(&A)");
    // The menu command goes through the same toggle as the button, so every track is unchecked and
    // both labels switch back.
    f.SendMessage(WM_COMMAND, MAKELONG(ID_EDIT_SELECT_ALL, 0), 0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.Tracks().GetCheck(i)) << i;
    EXPECT_EQ(f.GetDlgItem(IDC_SELECT_ALL)->GetWindowText(), "全部选中");
    EXPECT_EQ(menuText(), "全部选择(&A)");
    // A reloaded list is unchecked: the button checks again.
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_SELECT_ALL, BN_CLICKED), 0);
    // Refresh reloads the disc with every track unchecked, so both labels return to the select-all
    // text even though the tracks had been all checked.
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_REFRESH, BN_CLICKED), 0);
    EXPECT_EQ(f.GetDlgItem(IDC_SELECT_ALL)->GetWindowText(), "全部选中");
    EXPECT_EQ(menuText(), "全部选择(&A)");
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_SELECT_ALL, BN_CLICKED), 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.Tracks().GetCheck(i)) << i;
  });
}

// The hook handles two dialogs: for the form it sends the About command, which opens the about box
// modally from inside the form's loop, and only after that box ends is the form ended.
TEST_F(MainForm, AboutBoxShowsTheRipperVersion) {
  TfrmMain form(Paths());
  std::string version, label, caption;
  QSize pictureField;
  platform::ui::ArtCatalog art;
  DrawProgramArt(art);
  // Drawn from the program's own art; at() throws if IDB_ABOUT was not drawn.
  const QImage picture = art.Bitmaps().at(IDB_ABOUT);
  CDialog::SetModalHook([&](CDialog& dialog) {
    if (&dialog == &form) {
      form.SendMessage(WM_COMMAND, MAKELONG(ID_HELP_ABOUT, 0), 0);
      form.EndDialog(IDCANCEL);
    } else if (auto* about = dynamic_cast<CAboutDialog*>(&dialog)) {
      pictureField = about->GetDlgItem(CAboutDialog::kPicture)->Widget()->size();
      version = about->VersionShown();
      label = about->GetDlgItem(CAboutDialog::kVersionLabel)->GetWindowText();
      caption = about->GetWindowText();
      about->EndDialog(IDOK);
    }
  });
  form.DoModal();
  CDialog::SetModalHook(nullptr);
  // Label and version are joined, so neither one alone is checked.
  EXPECT_EQ(label + version, "版本号：3.0.0.1");
  EXPECT_EQ(caption, "关于MorvaneLumora音频转换器");
  // The bitmap's size must equal the picture control's size.
  EXPECT_EQ(picture.size(), pictureField) << "the picture is drawn at the size it shows, not stretched";
}

TEST_F(MainForm, DropDownButtonsOpenRadioMenus) {
  // The hook checks each popup's items and records their checked states in the order the menus
  // open.
  std::vector<std::vector<bool>> shown;  // per menu: the checks of its items
  CMenu::SetTrackHook([&](QMenu& popup) -> UINT {
    std::vector<bool> checks;
    // The group of the first action is the reference. An empty popup gives null, and then the
    // exclusivity expectation below fails.
    QActionGroup* group = popup.actions().isEmpty() ? nullptr : popup.actions().first()->actionGroup();
    for (QAction* action : popup.actions()) {
      EXPECT_EQ(action->actionGroup(), group);
      checks.push_back(action->isChecked());
    }
    EXPECT_TRUE(group && group->isExclusive());
    shown.push_back(checks);
    // Only the 12-item bit-rate menu is answered with its last entry; every other menu gets 0.
    return checks.size() == 12 ? ID_BITRATE_FIRST + 11 : 0;
  });
  TfrmMain form(Paths());
  Run(form, [&](TfrmMain& f) {
    for (int id : {IDC_CDROM_UNITS, IDC_CONST_BITRATE}) {
      // Both drop-down buttons need a child named dropDownArrow, placed 3 pixels from the button's
      // right edge.
      QWidget* button = f.GetDlgItem(static_cast<UINT>(id))->Widget();
      auto* arrow = button->findChild<QWidget*>(QStringLiteral("dropDownArrow"));
      ASSERT_NE(arrow, nullptr) << id;
      EXPECT_EQ(arrow->geometry().right(), button->width() - 3);
    }
    EXPECT_EQ(f.GetDlgItem(IDC_CDROM_UNITS)->GetWindowText(), "选择光盘驱动器");
    EXPECT_EQ(f.GetDlgItem(IDC_CONST_BITRATE)->GetWindowText(), "调整比特率");
    // A press on the arrow part opens the drive menu: a radio item per drive, the open one marked.
    QWidget* drives = f.GetDlgItem(IDC_CDROM_UNITS)->Widget();
    // A press 8 pixels from the right edge, inside the arrow part of the drive button.
    QTest::mouseClick(drives, Qt::LeftButton, {}, QPoint(drives->width() - 8, drives->height() / 2));
    ASSERT_EQ(shown.size(), 1u);
    // Two drives, E and H, with E open, so only the first item is checked.
    EXPECT_EQ(shown[0], (std::vector<bool>{true, false}));
    // The bit-rate menu marks 128 kbit/s (index 5); choosing the last item takes 16 kbit/s.
    f.ShowPage(2);
    // Here a plain BN_CLICKED on the bit-rate button opens its menu.
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_CONST_BITRATE, BN_CLICKED), 0);
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(shown[1].size(), 12u);
    // Only index 5 is checked before the choice.
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(shown[1][i], i == 5) << i;
    // The hook's answer, ID_BITRATE_FIRST + 11, leaves the bit rate at 16.
    EXPECT_EQ(f.Settings().BitRate(), 16);
  });
  CMenu::SetTrackHook(nullptr);
}

// Builds an XDG config and data tree in a temporary folder: mimeapps.list names viewer.desktop as
// the text/html default, and that entry's Exec line becomes the command, with %u replaced by the
// help page's path.
TEST(HelpFile, OpensWithTheDesktopsHtmlProgramOrTheUrlOpener) {
  platform::ui::EnsureApplication();
  test_support::TempFolder folder;
  const fs::path root = folder.Path();
  toolkit::XdgSearchPath paths;
  paths.configDirs = {root / "config"};
  paths.dataDirs = {root / "data"};
  fs::create_directories(root / "config");
  fs::create_directories(root / "data" / "applications");
  std::ofstream(root / "config" / "mimeapps.list") << "[Default Applications]\ntext/html=viewer.desktop;\n";
  std::ofstream(root / "data" / "applications" / "viewer.desktop")
      << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer --new-window %u\n";
  // The folder is not created yet; HelpOpenCommand builds the command without the page existing.
  const fs::path program = root / "program";
  EXPECT_EQ(HelpOpenCommand(program / kHelpFileName, paths),
            (std::vector<std::string>{"viewer", "--new-window", (program / "varnripper.html").string()}));

  // Without a program for HTML files the URL opener shows the page; a missing page is reported.
  std::vector<std::string> opened;
  // Records URLs instead of opening them.
  platform::ui::Services().openUrl = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  // An empty search path finds no HTML program. With the page missing, OpenHelp returns the
  // not-found message and opens nothing.
  const std::string missing = OpenHelp(program, {});
  EXPECT_EQ(missing, "找不到帮助文件：" + (program / "varnripper.html").string());
  EXPECT_TRUE(opened.empty());
  fs::create_directories(program);
  std::ofstream(program / kHelpFileName) << "<html></html>";
  EXPECT_EQ(OpenHelp(program, {}), "");
  EXPECT_EQ(opened, std::vector<std::string>{"file://" + (program / "varnripper.html").string()});
  // Puts the real services back for later tests.
  platform::ui::ResetServices();
}

TEST(HelpFile, TheBuildWritesThePageIntoTheProgramFolder) {
  // The page generated by the build, read from the program's folder; an unopened stream gives an
  // empty string and both searches fail.
  std::ifstream in(test_support::ProgramPath("tools/varnripper/varnripper.html"));
  const std::string page(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(page.find("<h1>VarnRipper 帮助</h1>"), std::string::npos);
  EXPECT_NE(page.find("<h2>音乐格式转换</h2>"), std::string::npos);
}

TEST_F(MainForm, AStopConfirmedAfterTheRipEndedDoesNothing) {
  // One disc of three tracks, ripped as OutputType 1 into `out`. The settings file also sets
  // bPromptRipperOptions to 0.
  std::ofstream(drives_) << "[Drives]\nE=" << test_support::FixturePath("ripper/tones.cue").string() << "\n";
  const fs::path out = sandbox_.Root() / "out";
  fs::create_directories(out);
  fs::create_directories(sandbox_.SettingsFolder());
  std::ofstream(Paths().settingsFile) << "[CDRipper]\nOutputDir=" << out.string()
                                      << "\nOutputType=1\nbPromptRipperOptions=0\n";
  std::vector<std::string> opened;
  // Counts how many times a folder is opened; the rip opens its output folder once it completes.
  platform::ui::Services().openUrl = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  // The question stays open until the rip has ended and its session is gone; then "Yes".
  TProgressForm* progress = nullptr;
  int questions = 0;
  platform::ui::Services().messageBox = [&](HWND, const std::string& text, const std::string&, UINT) {
    // Every other box is answered OK. The stop question is held open by pumping events until the
    // progress form is hidden or 30 seconds pass, then 100 ms more, and only then answered Yes.
    if (text != "现在停止将删除未转换完的文件。真的停止吗？") return IDOK;
    ++questions;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (progress->Widget()->isVisible() && std::chrono::steady_clock::now() < deadline)
      test_support::PumpEvents(std::chrono::milliseconds(10));
    test_support::PumpEvents(std::chrono::milliseconds(100));
    return IDYES;
  };
  TfrmMain form(Paths());
  CDialog::SetModalHook([&](CDialog& dialog) {
    if (&dialog == &form) {
      // Checks every track and starts the rip from inside the form's loop; the progress form goes
      // modal during the IDC_RIP handling.
      form.SendMessage(WM_COMMAND, MAKELONG(IDC_SELECT_ALL, BN_CLICKED), 0);
      form.SendMessage(WM_COMMAND, MAKELONG(IDC_RIP, BN_CLICKED), 0);
      form.EndDialog(IDCANCEL);
    } else if (auto* shown = dynamic_cast<TProgressForm*>(&dialog)) {
      progress = shown;
      // Stop is pressed as soon as the progress form runs, so the question opens while the rip is
      // still going.
      shown->SendMessage(WM_COMMAND, MAKELONG(IDC_STOP, BN_CLICKED), 0);
    }
  });
  form.DoModal();
  CDialog::SetModalHook(nullptr);
  platform::ui::ResetServices();
  EXPECT_EQ(questions, 1);
  // The rip was complete before the answer: every track stays, and its folder was opened.
  ASSERT_EQ(opened.size(), 1u);
  std::vector<std::string> files;
  // Walked recursively so that files in subfolders are found; only file names are compared, after
  // sorting.
  for (const auto& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"曲目 1.wav", "曲目 2.wav", "曲目 3.wav"}));
}

TEST_F(MainForm, AnOutputFolderRemovedSinceItWasChosenIsMadeAgain) {
  // A disc whose rip yields two .wav files.
  std::ofstream(drives_) << "[Drives]\nE=" << test_support::FixturePath("ripper/high.cue").string() << "\n";
  const fs::path out = sandbox_.Root() / "out";
  fs::create_directories(out);
  fs::create_directories(sandbox_.SettingsFolder());
  std::ofstream(Paths().settingsFile) << "[CDRipper]\nOutputDir=" << out.string()
                                      << "\nOutputType=1\nbPromptRipperOptions=0\n";
  platform::ui::Services().openUrl = [](const std::string&) { return true; };
  // Answers OK to any box and records each one asked.
  test_support::MessageBoxAnswers answers({IDOK});
  TfrmMain form(Paths());
  CDialog::SetModalHook([&](CDialog& dialog) {
    if (&dialog != &form) return;
    // The output folder is deleted after the settings named it and before the rip starts.
    fs::remove_all(out);
    form.SendMessage(WM_COMMAND, MAKELONG(IDC_SELECT_ALL, BN_CLICKED), 0);
    form.SendMessage(WM_COMMAND, MAKELONG(IDC_RIP, BN_CLICKED), 0);
    form.EndDialog(IDCANCEL);
  });
  form.DoModal();
  CDialog::SetModalHook(nullptr);
  platform::ui::ResetServices();
  // Text after << is evaluated only when the expectation fails, so front() is reached only when
  // the list is not empty.
  EXPECT_TRUE(answers.Asked().empty()) << answers.Asked().front().text;  // no "not enough room"
  int ripped = 0;
  std::error_code error;
  // The error_code overload keeps a missing folder from throwing; the count then stays 0 and the
  // check fails.
  for (const auto& entry : fs::recursive_directory_iterator(out, error)) ripped += entry.path().extension() == ".wav";
  EXPECT_EQ(ripped, 2);
}

TEST_F(MainForm, DiscChangesOfAnotherDriveLeaveTheListAlone) {
  // E holds the three-track disc that opens first; G is a second drive.
  std::ofstream(drives_) << "[Drives]\nE=" << test_support::FixturePath("ripper/tones.cue").string()
                         << "\nG=" << test_support::FixturePath("ripper/high.cue").string() << "\n";
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    const auto broadcast = [&f](WPARAM event, char letter) {
      // The unit mask has one bit per letter, counted from A: E - A = 4 gives 16, and G gives 64.
      // DBTF_MEDIA marks a media change rather than a device change.
      DEV_BROADCAST_VOLUME volume{sizeof(DEV_BROADCAST_VOLUME), DBT_DEVTYP_VOLUME, 0, 1u << (letter - 'A'), DBTF_MEDIA};
      f.SendMessage(WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
    };
    ASSERT_EQ(f.Tracks().GetItemCount(), 3);
    // An edited title shows whether the list was reloaded.
    f.Tracks().SetItemText(0, 0, "My title");
    // Removal and arrival on G must leave both the list and the edit as they were.
    broadcast(DBT_DEVICEREMOVECOMPLETE, 'G');
    broadcast(DBT_DEVICEARRIVAL, 'G');
    EXPECT_EQ(f.Tracks().GetItemCount(), 3);
    EXPECT_EQ(f.Tracks().GetItemText(0, 0), "My title");
    EXPECT_EQ(f.GetDlgItem(IDC_EJECT)->GetWindowText(), "弹出光盘");
    // The open drive's own removal clears the list.
    broadcast(DBT_DEVICEREMOVECOMPLETE, 'E');
    EXPECT_EQ(f.Tracks().GetItemCount(), 0);
    EXPECT_EQ(f.GetDlgItem(IDC_EJECT)->GetWindowText(), "关闭光盘");
  });
}

TEST_F(MainForm, PagesShowTheirOwnControls) {
  TfrmMain form(Paths());
  Run(form, [](TfrmMain& f) {
    // Each page shows only its own group: tracks on page 0, tags on page 1, MP3 on page 2.
    for (int page = 0; page < 3; ++page) {
      f.ShowPage(page);
      EXPECT_EQ(f.GetDlgItem(IDC_TRACKS)->IsWindowVisible(), page == 0);
      EXPECT_EQ(f.GetDlgItem(IDC_TAG_GROUP)->IsWindowVisible(), page == 1);
      EXPECT_EQ(f.GetDlgItem(IDC_MP3_GROUP)->IsWindowVisible(), page == 2);
    }
    // The converter page's browse buttons explain themselves.
    EXPECT_EQ(CToolTipCtrl::GetText(*f.GetDlgItem(IDC_SOURCE_FILE)), "浏览文件");
    EXPECT_EQ(CToolTipCtrl::GetText(*f.GetDlgItem(IDC_DEST_FOLDER)), "浏览文件夹");
  });
}

// The form has no default or cancel button: Enter and Esc on any kind of control leave it
// running (and the edits in it); Enter on a focused push button presses that button.
TEST_F(MainForm, EnterAndEscapeNeverEndTheForm) {
  TfrmMain form(Paths());
  // An ASSERT inside this lambda returns only from the lambda, after which Run still ends the
  // form.
  Run(form, [](TfrmMain& f) {
    const struct {
      int page, id;
    } controls[] = {{0, IDC_TRACKS},   {0, IDC_REFRESH},      {1, IDC_TITLE},    {1, IDC_AUTO_PLAY},
                    {1, IDC_MODE_TO_WAVE}, {2, IDC_LANGUAGE}, {2, IDC_RECOMMEND}, {2, IDC_SIDE_OPTIONS}};
    // For each control, its page is shown, the control is focused, and Return, Enter and Escape
    // are each sent, with events pumped so that any close would take effect before the visibility
    // check.
    for (const auto& c : controls) {
      f.ShowPage(c.page);
      QWidget* control = f.GetDlgItem(c.id)->Widget();
      control->setFocus();
      for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(control, key);
        test_support::PumpEvents();
        ASSERT_TRUE(f.Widget()->isVisible()) << "control " << c.id << ", key " << key;
      }
    }
    f.ShowPage(0);
    QWidget* converterButton = f.GetDlgItem(IDC_SIDE_CONVERTER)->Widget();
    converterButton->setFocus();
    // Return on this focused button presses it, and that moves the form to page 1.
    QTest::keyClick(converterButton, Qt::Key_Return);
    EXPECT_EQ(f.Page(), 1);
  });
}

namespace {
// A slider of the given size made from a dialog template, as the forms make it.
void AttachSlider(TSlider& slider, CWnd& parent, int width, int height) {
  // A Frame control with id 7, sized as given.
  DialogControl control{ControlKind::Frame, 7, "", 0, 0, width, height};
  // Created under the parent's widget and attached with the same id.
  slider.Attach(slider.CreateFromTemplate(control, parent.Widget()), 7);
  // Placed at the parent's origin with the given size.
  slider.Widget()->setGeometry(0, 0, width, height);
}

// A slider of the given width with a red 22x20 thumb (two states) and a black ruler.
void AttachDragSlider(TSlider& slider, CWnd& parent, int width) {
  // The ruler image goes in slot 1 and the thumb in slot 0. The thumb holds two 11-pixel states
  // side by side, so it is drawn 11 wide.
  QImage ruler(20, 8, QImage::Format_RGB32);
  ruler.fill(QColor(0, 0, 0));
  QImage thumbImage(22, 20, QImage::Format_ARGB32);
  thumbImage.fill(QColor(255, 0, 0));
  AttachSlider(slider, parent, width, 40);
  slider.SetImage(0, thumbImage);
  slider.SetImage(1, ruler);
}
}  // namespace

// Renders a 140 by 40 slider at value 50 with a hand-made ruler and thumb, and checks pixels of
// the ruler line, thumb and ticks.
TEST(SliderPaint, ThumbAndTicksAtTheValue) {
  platform::ui::EnsureApplication();
  // Drawn from the program's own art (registered by the program at start).
  QImage ruler(20, 8, QImage::Format_RGB32);
  ruler.fill(QColor(128, 128, 0));
  // Only row 3 of the ruler is black; the olive rows must not be drawn.
  for (int x = 0; x < 20; ++x) ruler.setPixel(x, 3, qRgb(0, 0, 0));
  QImage thumb(22, 20, QImage::Format_ARGB32);
  thumb.fill(Qt::transparent);
  // Only the left half, the first state, is red; the right half stays transparent.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 11; ++x) thumb.setPixel(x, y, qRgb(255, 0, 0));
  CWnd parent;
  ASSERT_TRUE(parent.CreateWnd(nullptr, RECT{0, 0, 200, 60}, 1, false));
  TSlider slider;
  AttachSlider(slider, parent, 140, 40);
  slider.SetImage(0, thumb);
  slider.SetImage(1, ruler);
  // Value 50 of the range up to 100. The travel is 127, so the position is 1 + round(127 x 0.5) =
  // 1 + 64 = 65.
  slider.SetValue(50);
  const QImage image = slider.Render();
  // Ruler line at y = 1 + 3 across the width; the olive parts are not drawn.
  EXPECT_EQ(image.pixel(30, 4), qRgb(0, 0, 0));
  EXPECT_NE(image.pixel(30, 2), qRgb(128, 128, 0));
  // The thumb's left edge at the value's position (65), its bottom a pixel below the ruler's.
  EXPECT_EQ(image.pixel(65, 5), qRgb(255, 0, 0));
  // The thumb covers columns 65 to 75, 11 pixels, so columns 64 and 76 are not red.
  EXPECT_EQ(image.pixel(75, 8), qRgb(255, 0, 0));
  EXPECT_NE(image.pixel(64, 5), qRgb(255, 0, 0));
  EXPECT_NE(image.pixel(76, 5), qRgb(255, 0, 0));
  // A long tick at the minimum: x = 1 + 11 / 2, from y = 10 for 4 pixels.
  EXPECT_EQ(image.pixel(6, 10), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(6, 13), qRgb(0, 0, 0));
  EXPECT_NE(image.pixel(6, 14), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace varnripper

namespace varnripper {
namespace {

// Loads the program's six slider images into a 380 by 28 slider like the one on the CD page. It
// checks that the thumb fits vertically and that the widget's own painting matches Render() down
// column 300.
TEST(SliderPaint, TheProgramsArtFitsTheCdSliderAndTheWidgetPaintsIt) {
  platform::ui::EnsureApplication();
  platform::ui::ArtCatalog art;
  DrawProgramArt(art);
  CWnd parent;
  ASSERT_TRUE(parent.CreateWnd(nullptr, RECT{0, 0, 400, 60}, 1, true));
  TSlider slider;
  AttachSlider(slider, parent, 380, 28);  // the CD page's slider
  // Shown before grab() so that the grab captures the widget's own painting.
  slider.Widget()->show();
  // Slots 0 to 5 take IDB_SLIDER_FIRST through IDB_SLIDER_FIRST + 5 in order.
  for (int i = 0; i < 6; ++i) slider.SetImage(i, art.Bitmaps().at(IDB_SLIDER_FIRST + i));
  slider.Model().Options() = {false, true, true};
  // The whole thumb lies inside the control.
  const QRect thumb = slider.Thumb().Widget()->geometry();
  EXPECT_GE(thumb.top(), 0);
  EXPECT_LE(thumb.bottom(), 27);
  // The window itself draws what Render() shows: the groove across its width and the ticks.
  const QImage painted = slider.Widget()->grab().toImage();
  const QImage rendered = slider.Render();
  bool grooveSeen = false;
  // At least one pixel of the rendered column must have the groove's colour.
  for (int y = 0; y < 28; ++y) grooveSeen |= rendered.pixel(300, y) == qRgb(64, 64, 64);
  EXPECT_TRUE(grooveSeen);
  // Painted and rendered pixels must match in every row of the column.
  for (int y = 0; y < 28; ++y) EXPECT_EQ(painted.pixel(300, y), rendered.pixel(300, y)) << y;
}

// Value changes set by the program fire OnChange just as changes from the user do.
TEST(SliderValue, ProgramSetsReportAChange) {
  platform::ui::EnsureApplication();
  CWnd parent;
  ASSERT_TRUE(parent.CreateWnd(nullptr, RECT{0, 0, 200, 60}, 1, false));
  TSlider slider;
  AttachSlider(slider, parent, 140, 40);
  int changes = 0;
  slider.OnChange = [&] { ++changes; };
  slider.SetValue(50);
  EXPECT_EQ(changes, 1);
  slider.SetValue(50);  // unchanged: no event
  EXPECT_EQ(changes, 1);
  slider.SetValue(150);  // clamped to the maximum
  // 150 is clamped to 100, and the change from 50 fires one more event.
  EXPECT_EQ(slider.Value(), 100);
  EXPECT_EQ(changes, 2);
}

TEST(SliderDrag, TheThumbIsAChildWindowThatDragsTheValue) {
  platform::ui::EnsureApplication();
  CWnd parent;
  ASSERT_TRUE(parent.CreateWnd(nullptr, RECT{0, 0, 200, 60}, 1, false));
  TSlider slider;
  AttachDragSlider(slider, parent, 140);
  // The third option is off, so values snap to the increment.
  slider.Model().Options() = {false, false, false};  // not smooth: values snap to the increment
  slider.SetValue(0);
  QWidget* thumb = slider.Thumb().Widget();
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->parentWidget(), slider.Widget());
  // Top = 1 + 8 - 20 + 1 = -10 with the 20-pixel thumb; the width is one 11-pixel state of the
  // two.
  EXPECT_EQ(thumb->geometry(), QRect(1, 1 + 8 - 20 + 1, 11, 20));  // one state of the two

  int changes = 0, stops = 0;
  slider.OnChange = [&] { ++changes; };
  slider.OnStopTracking = [&] { ++stops; };
  // Pressing the thumb starts seeking.
  QTest::mousePress(thumb, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(slider.CurrentlySeeking());
  // The set is dropped, not deferred; the value stays 0.
  slider.SetValue(80);  // the program's sets are ignored while the user drags
  EXPECT_EQ(slider.Value(), 0);
  // The thumb's left edge to the position of 37 (travel 127: 1 + round(127 x 0.37) = 48).
  QMouseEvent move(QEvent::MouseMove, QPointF(48 + 5 - thumb->x(), 5), thumb->mapToGlobal(QPointF(48 + 5 - thumb->x(), 5)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(thumb, &move);
  // 37 snaps to 30, and that one change fires OnChange once.
  EXPECT_EQ(slider.Value(), 30);
  EXPECT_EQ(changes, 1);
  // The release ends seeking and fires OnStopTracking once.
  QTest::mouseRelease(thumb, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(slider.CurrentlySeeking());
  EXPECT_EQ(stops, 1);
  // After the release the thumb sits at the snapped value's position, not at 48.
  EXPECT_EQ(thumb->x(), slider.Model().PositionOfValue(30));
}

// A slow drag: many one-pixel moves, each reported relative to the thumb where it stood when
// the pointer moved (the window system reports a batch of moves before the thumb follows).
// The thumb ends at the pointer less the grab offset, whatever the thumb did meanwhile.
TEST(SliderDrag, ASlowDragOfManySmallMovesKeepsTheThumbUnderThePointer) {
  platform::ui::EnsureApplication();
  CWnd parent;
  ASSERT_TRUE(parent.CreateWnd(nullptr, RECT{0, 0, 400, 60}, 1, false));
  TSlider slider;
  // 320 wide, so 150 pixels of travel fit; smooth mode, so there is no snapping.
  AttachDragSlider(slider, parent, 320);
  slider.Model().Options() = {false, false, true};  // smooth: the thumb follows every pixel
  slider.SetValue(0);
  QWidget* thumb = slider.Thumb().Widget();
  ASSERT_NE(thumb, nullptr);
  // The starting left edge; the expected end is measured from it.
  const int startX = thumb->x();
  const QPoint grab(5, 5);
  // Grabbed 5 pixels into the thumb; the release reuses the same offset.
  QMouseEvent press(QEvent::MouseButtonPress, grab, thumb->mapToGlobal(QPointF(grab)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(thumb, &press);
  // 15 batches of 10 one-pixel moves, 150 pixels in all. Local positions in a batch are measured
  // from where the thumb stood at the batch's start, even after the thumb has moved.
  for (int batch = 0; batch < 15; ++batch) {
    const QPointF thumbOnScreen = thumb->mapToGlobal(QPointF(0, 0));
    for (int i = 1; i <= 10; ++i) {
      // The pointer in slider coordinates: start edge + grab offset + pixels moved so far.
      const QPointF onScreen = slider.Widget()->mapToGlobal(QPointF(startX + grab.x() + batch * 10 + i, grab.y()));
      QMouseEvent move(QEvent::MouseMove, onScreen - thumbOnScreen, onScreen, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(thumb, &move);
    }
  }
  // The thumb ends at 150 pixels from its start, matching the pointer minus the grab offset.
  EXPECT_EQ(thumb->x(), startX + 150);  // the pointer moved 150 pixels
  QMouseEvent release(QEvent::MouseButtonRelease, grab, thumb->mapToGlobal(QPointF(grab)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(thumb, &release);
  EXPECT_FALSE(slider.CurrentlySeeking());
}

}  // namespace
}  // namespace varnripper

namespace varnripper {

// The converter page asks before it replaces a file, under its own title, and a rename
// cancelled in the save dialog skips the file and keeps the existing one.
TEST_F(MainForm, TheReplaceQuestionIsTitledAndACancelledRenameKeepsTheFile) {
  // A source WAV and an output folder that already holds song.mp3 with known contents.
  test_support::TempFolder folder;
  const fs::path source = folder / "song.wav";
  fs::copy_file(test_support::FixturePath("ripper/st44_16.wav"), source);
  const fs::path dest = folder / "out";
  fs::create_directories(dest);
  std::ofstream(dest / "song.mp3") << "keep me";
  std::vector<test_support::AskedBox> boxes;
  std::vector<std::string> saveTitles;
  // The source-file button's open dialog is answered with the copied WAV.
  platform::ui::Services().openFiles = [&](const platform::ui::FileDialogRequest&) {
    return std::vector<std::string>{source.string()};
  };
  // The folder browser picks `dest`, and done(Accepted) closes it as if confirmed.
  CFolderBrowseDialog::SetTestHook([&](CFolderBrowseDialog& browse) {
    browse.DialogWindow()->selectFile(QString::fromStdString(dest.string()));
    static_cast<QDialog*>(browse.DialogWindow())->done(QDialog::Accepted);
  });
  // Every box is recorded and answered Yes, asking for a new name.
  platform::ui::Services().messageBox = [&](HWND, const std::string& text, const std::string& caption, UINT type) {
    boxes.push_back({text, caption, type, IDYES});
    return IDYES;
  };
  // The save dialog's title is recorded and an empty optional returned, so the rename is
  // cancelled.
  platform::ui::Services().saveFile = [&](const platform::ui::FileDialogRequest& request) {
    saveTitles.push_back(request.title);
    return std::optional<std::string>();
  };
  TfrmMain form(Paths());
  Run(form, [&](TfrmMain& f) {
    f.ShowPage(1);
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_SOURCE_FILE, BN_CLICKED), 0);
    f.SendMessage(WM_COMMAND, MAKELONG(IDC_CONVERT, BN_CLICKED), 0);
    // Conversion runs while events are pumped; waits up to 30 seconds for the save dialog, then
    // 200 ms more so that work after the cancel can finish before the form ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (saveTitles.empty() && std::chrono::steady_clock::now() < deadline)
      test_support::PumpEvents(std::chrono::milliseconds(10));
    test_support::PumpEvents(std::chrono::milliseconds(200));
  });
  // Services and the browse hook are put back before the expectations, so a failure cannot leave
  // them set.
  platform::ui::ResetServices();
  CFolderBrowseDialog::SetTestHook(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "替换文件");
  EXPECT_EQ(boxes[0].text, (dest / "song.mp3").string() + "已存在。是否要更换文件名？");
  // The low four bits hold the button set, which must be Yes and No.
  EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(saveTitles, std::vector<std::string>{"选择文件名"});
  std::ifstream in(dest / "song.mp3");
  // The cancelled rename must leave the existing file's contents unchanged.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

}  // namespace varnripper
