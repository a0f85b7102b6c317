/*
 * Tests the source sheet (CComboSheet) with its file page (CFileListDlg) and disc page
 * (CCdromFilelistPage) against a fake engine, a temporary folder tree and a drives.ini there. Most
 * tests create a page on the fixture's owner window and inspect its controls directly. The sheet
 * tests instead install CDialog::SetModalHook, whose callback runs while DoModal shows the sheet
 * and must end it with a command. Settings the pages write land in video.ini and are read back
 * from disk through Key. File dialogs are replaced through platform::ui::Services, which TearDown
 * resets.
 */
#include "programs/varnplayer/ui/play_source_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/base/device_broadcast.h"
#include "platform/base/messages.h"
#include "platform/disc/disc_watcher.h"

#include "platform/ui/services.h"
#include "programs/varnplayer/ui/file_list_page.h"
#include "screenshot.h"
#include "temp_folder.h"
#include "tests/support/fake_vm_player.h"
#include "toolkit/core/ini_file.h"
#include "ui_test_support.h"

namespace {
using namespace varnplayer;
using varnplayer_test::OwnerWindow;
using varnplayer_test::TempFolder;

class SourceSheet : public ::testing::Test {
 protected:
  // Builds one folder for drive E and a media tree whose Video and video folders differ only in
  // case, so the file page's exact-spelling walk can be checked.
  void SetUp() override {
    platform::ui::EnsureApplication();
    engine_ = FakeVMPlayer::Create();
    temp_.Write("disc/MPEGAV/AVSEQ01.DAT", "x");
    temp_.Write("disc/MPEGAV/notes.txt", "x");
    // E points at the disc folder built above, and F's entry has an empty value.
    temp_.Write("drives.ini", "[Drives]\nE=" + (temp_ / "disc").string() + "\nF=\n");
    temp_.Write("media/Video/a.mpg", "x");
    temp_.Write("media/Video/b.avi", "x");
    temp_.Write("media/video/c.mpg", "x");  // differs from Video only in case
    temp_.Write("media/Video/readme.txt", "x");
    // The owner collects the commands the pages send it; the first test counts them through
    // received.
    owner_.CreateWnd(nullptr, RECT{0, 0, 100, 100}, 0, false);
  }
  void TearDown() override {
    // The hook and services are process-wide, so they are cleared before the next test; the engine
    // is released only after the owner window is gone.
    CDialog::SetModalHook(nullptr);
    platform::ui::ResetServices();
    owner_.DestroyWindow();
    engine_->Release();
  }
  void SetDrives(std::vector<std::string> drives) {
    // The engine's lock is held while its drive list is replaced; the disc page reads that list
    // when it is created.
    auto lock = engine_->Lock();
    engine_->values().cdDrives = std::move(drives);
  }
  // Reads straight from video.ini, so it sees only what a page has already written; "<missing>"
  // tells an absent key from an empty one.
  std::string Key(const char* key) const { return CIniFile(settings_.IniPath()).GetString(kMainSetup, key, "<missing>"); }

  TempFolder temp_;
  // Declared after temp_ so that the folder exists before its paths are taken.
  CVideoSettings settings_{temp_ / "video.ini", temp_.path()};
  FakeVMPlayer* engine_ = nullptr;
  OwnerWindow owner_;
};

TEST_F(SourceSheet, DrivePageListsDrivesAndWritesItsBoxesAtOnceEvenOnCancel) {
  // Empty list: no selection and a disabled box; one drive: selected but disabled; "f:\\" matches
  // "F:\\" despite case; an unknown default falls back to the first drive.
  struct Case {
    std::vector<std::string> drives;
    std::string defaultDrive;
    int selected;
    bool enabled;
  } cases[] = {
      {{}, "E:\\", -1, false},
      {{"E:\\"}, "E:\\", 0, false},
      {{"E:\\", "F:\\"}, "f:\\", 1, true},
      {{"E:\\", "F:\\"}, "G:\\", 0, true},  // the default drive is gone
  };
  for (const Case& c : cases) {
    SetDrives(c.drives);
    settings_.defaultCd = c.defaultDrive;
    CCdromFilelistPage page(engine_, settings_, &owner_);
    ASSERT_TRUE(page.Create(&owner_));
    EXPECT_EQ(page.Drives().GetCurSel(), c.selected) << c.defaultDrive;
    EXPECT_EQ(page.Drives().IsWindowEnabled(), c.enabled) << c.defaultDrive;
    page.DestroyWindow();
  }

  SetDrives({"E:\\", "F:\\"});
  settings_.defaultCd = "E:\\";
  CComboSheet sheet;
  CFileListDlg files(settings_.initFilePath);
  CCdromFilelistPage disc(engine_, settings_, &owner_);
  // A null page adds nothing and returns 0, so the file page also gets index 0 and the disc page
  // 1; index 2 does not exist.
  EXPECT_EQ(sheet.AddPage(nullptr, 1), 0);
  EXPECT_EQ(sheet.AddPage(&files, CFileListDlg::kTemplateId), 0);
  EXPECT_EQ(sheet.AddPage(&disc, CCdromFilelistPage::kTemplateId), 1);
  EXPECT_FALSE(sheet.SetActivePage(2));
  EXPECT_TRUE(sheet.SetActivePage(1));
  // Runs inside DoModal, so every check below sees the sheet on screen with the disc page active.
  CDialog::SetModalHook([&](CDialog&) {
    EXPECT_TRUE(disc.IsWindowVisible());
    EXPECT_FALSE(files.IsWindowVisible());
    // The tree shows the disc of drive E.
    HTREEITEM root = disc.Tree().GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(disc.Tree().GetItemText(root), "E:\\");
    // The source list drops 100 pixels deep.
    QComboBox* sources = sheet.SourceCombo().Combo();
    sources->showPopup();
    varnplayer_test::Pump(30);
    EXPECT_TRUE(sources->view()->isVisible());
    EXPECT_EQ(sources->view()->window()->height(), CComboSheet::kDropListHeight);
    sources->hidePopup();
    varnplayer_test::Pump(30);
    varnplayer_test::SaveScreenshot(sheet, "source_sheet_disc");
    qobject_cast<QAbstractButton*>(disc.GetDlgItem(CCdromFilelistPage::kAutoPlay)->Widget())->click();
    // SetCurSel does not notify by itself, so the selection change is sent as the user's would
    // arrive.
    disc.Drives().SetCurSel(1);
    disc.SendMessage(WM_COMMAND, MAKELONG(CCdromFilelistPage::kDrives, CBN_SELCHANGE), 0);
    // Back to the file page through the combo box, as the user chooses it there.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(sources, &up);
    EXPECT_EQ(sheet.ActivePage(), 0);
    EXPECT_TRUE(files.IsWindowVisible());
    EXPECT_FALSE(disc.IsWindowVisible());
    varnplayer_test::Pump(30);
    varnplayer_test::SaveScreenshot(sheet, "source_sheet_files");
    sheet.SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Both boxes were written when changed, so cancelling the sheet does not undo them.
  EXPECT_EQ(Key("AutoPlayInsertCd"), "FALSE");
  EXPECT_EQ(Key("DefaultCD"), "F:\\");
  // Exactly two such commands reach the owner; an extra or missing one fails.
  EXPECT_EQ(std::count(owner_.received.begin(), owner_.received.end(), "command 1234"), 2);
}

// Files added while the sheet runs are what the creator reads after it ends with "开始播放".
TEST_F(SourceSheet, FilesAddedInTheSheetOutliveIt) {
  const std::string first = (temp_ / "media" / "video" / "c.mpg").string();
  const std::string added = (temp_ / "media" / "Video" / "a.mpg").string();
  // The file list is a block of NUL-ended names closed by an empty one.
  const std::string block = first + std::string(1, '\0') + std::string(1, '\0');
  CComboSheet sheet;
  CFileListDlg files(settings_.initFilePath);
  files.SetFiles(block.c_str());
  sheet.AddPage(&files, CFileListDlg::kTemplateId);
  CDialog::SetModalHook([&](CDialog&) {
    files.List().InsertItem(files.List().GetItemCount(), added);
    // The play command ends the sheet with IDOK, after the added row is already in the list.
    sheet.SendMessage(WM_COMMAND, CComboSheet::kPlayCommand, 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  std::vector<std::string> chosen;
  // Walks the block until its empty name; the sheet has closed by then, but the page still yields
  // both files.
  for (const char* p = files.GetFiles(); *p; p += std::strlen(p) + 1) chosen.emplace_back(p);
  EXPECT_EQ(chosen, (std::vector<std::string>{first, added}));
}

TEST_F(SourceSheet, CaptionsChooseTheirPictures) {
  std::string text;
  // The text before '|' becomes the caption and the part after it picks the picture; with no '|'
  // the whole caption is kept and the file picture is used.
  EXPECT_EQ(CComboSheet::BitmapForCaption("播放光盘文件|cDrom", &text), CComboSheet::kCdromBitmap);
  EXPECT_EQ(text, "播放光盘文件");
  EXPECT_EQ(CComboSheet::BitmapForCaption("文件播放列表|file", &text), CComboSheet::kFileBitmap);
  EXPECT_EQ(CComboSheet::BitmapForCaption("Whole caption", &text), CComboSheet::kFileBitmap);
  EXPECT_EQ(text, "Whole caption");
}

TEST_F(SourceSheet, FilePageWalksTheTreeExactlyAndBuildsTheList) {
  std::string initFolder = (temp_ / "media" / "Video").string();
  CFileListDlg page(initFolder);
  const std::string existing = (temp_ / "media" / "video" / "c.mpg").string();
  const std::string block = existing + std::string(1, '\0') + std::string(1, '\0');
  page.SetFiles(block.c_str());
  ASSERT_TRUE(page.Create(&owner_));
  page.ShowWindow(true);
  // The tree opened down to the folder of that exact spelling.
  EXPECT_EQ(page.SelectedPath(), initFolder);
  HTREEITEM folder = page.Tree().GetSelectedItem();
  std::vector<std::string> shown;
  for (HTREEITEM child = page.Tree().GetChildItem(folder); child; child = page.Tree().GetNextSiblingItem(child))
    shown.push_back(page.Tree().GetItemText(child));
  // readme.txt is filtered out by the default file type, and c.mpg belongs to the other folder.
  EXPECT_EQ(shown, (std::vector<std::string>{"a.mpg", "b.avi"}));
  EXPECT_FALSE(page.GetDlgItem(CFileListDlg::kAdd)->IsWindowEnabled());  // a folder is selected

  page.SetFileType(1);  // all files
  folder = page.Tree().GetSelectedItem();
  shown.clear();
  for (HTREEITEM child = page.Tree().GetChildItem(folder); child; child = page.Tree().GetNextSiblingItem(child))
    shown.push_back(page.Tree().GetItemText(child));
  EXPECT_EQ(shown, (std::vector<std::string>{"a.mpg", "b.avi", "readme.txt"}));

  page.Tree().SelectItem(page.Tree().GetChildItem(folder));
  EXPECT_TRUE(page.GetDlgItem(CFileListDlg::kAdd)->IsWindowEnabled());
  page.AddSelectedFile();
  page.AddSelectedFile();  // duplicates are allowed
  // One file from the block plus two adds of a.mpg.
  ASSERT_EQ(page.List().GetItemCount(), 3);
  EXPECT_EQ(page.List().GetItemText(0, 0), existing);
  varnplayer_test::Pump(30);
  varnplayer_test::SaveScreenshot(page, "file_list_page");

  // Save, clear, load twice: the entries come back twice.
  const std::string playlist = (temp_ / "lists" / "mine").string();
  std::filesystem::create_directories(temp_ / "lists");
  // The save dialog answers without an extension and the open dialog with ".vpl" added, so both
  // must name the same file for the load to find the entries.
  platform::ui::Services().saveFile = [&](const platform::ui::FileDialogRequest&) {
    return std::optional<std::string>(playlist);
  };
  platform::ui::Services().openFiles = [&](const platform::ui::FileDialogRequest&) {
    return std::vector<std::string>{playlist + ".vpl"};
  };
  page.SavePlaylist();
  // The page holds this string and SavePlaylist rewrites it to the folder the list was saved in.
  EXPECT_EQ(initFolder, (temp_ / "lists").string());
  page.ClearList();
  EXPECT_FALSE(page.GetDlgItem(CFileListDlg::kSave)->IsWindowEnabled());
  page.LoadPlaylist();
  page.LoadPlaylist();
  // Each load appends the three saved entries.
  EXPECT_EQ(page.List().GetItemCount(), 6);

  page.List().SetSelected(2);
  NMHDR doubleClick{page.List().GetSafeHwnd(), CFileListDlg::kList, NM_DBLCLK};
  page.SendMessage(WM_NOTIFY, CFileListDlg::kList, reinterpret_cast<LPARAM>(&doubleClick));
  page.DestroyWindow();
  // The chosen row and the file block are still readable after the window is destroyed.
  EXPECT_EQ(page.GetSelectedIndex(), 2);
  const char* files = page.GetFiles();
  int count = 0;
  for (const char* p = files; *p; p += std::strlen(p) + 1) ++count;
  EXPECT_EQ(count, 6);
}

// The next device-change broadcast: its event and unit mask.
std::optional<std::pair<WPARAM, DWORD>> NextBroadcast(platform::MessageQueueTarget& window) {
  platform::Message message;
  // Waits up to 3000 ms; a timeout or any other message gives nullopt.
  if (!window.Take(&message, 3000) || message.message != WM_DEVICECHANGE) return std::nullopt;
  const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(message.lParam);
  // A null lParam reports an empty unit mask.
  return std::pair{message.wParam, volume ? volume->dbcv_unitmask : DWORD{0}};
}

TEST_F(SourceSheet, DoorButtonMovesTheSelectedDrivesDoor) {
  SetDrives({"E:\\", "F:\\"});
  settings_.defaultCd = "E:\\";
  auto window = std::make_shared<platform::MessageQueueTarget>();
  const HWND hwnd = platform::RegisterWindowTarget(window);
  // The watcher sends its device-change broadcasts to this queue, which NextBroadcast reads.
  platform::disc::DiscWatcher watcher(hwnd);
  CCdromFilelistPage page(engine_, settings_, &owner_);
  ASSERT_TRUE(page.Create(&owner_));
  page.ShowWindow(true);
  auto* door = qobject_cast<QAbstractButton*>(page.GetDlgItem(CCdromFilelistPage::kDoor)->Widget());
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->text().toStdString(), "弹出光盘");
  // One bit per drive letter from A: E is bit 4, 0x10.
  const DWORD unitE = DWORD{1} << ('E' - 'A');

  door->click();  // the disc of E leaves with its door open
  EXPECT_TRUE(platform::disc::FindDrive('E')->doorOpen);
  EXPECT_EQ(door->text().toStdString(), "关闭光盘");
  // With the door open the drive's node loses its children.
  EXPECT_EQ(page.Tree().GetChildItem(page.Tree().GetRootItem()), nullptr) << "no disc, nothing below the drive";
  varnplayer_test::Pump(30);
  varnplayer_test::SaveScreenshot(page, "source_sheet_door_open");
  auto broadcast = NextBroadcast(*window);
  ASSERT_TRUE(broadcast.has_value()) << "no removal";
  EXPECT_EQ(broadcast->first, DBT_DEVICEREMOVECOMPLETE);
  EXPECT_EQ(broadcast->second, unitE);

  door->click();  // and comes back
  EXPECT_FALSE(platform::disc::FindDrive('E')->doorOpen);
  EXPECT_EQ(door->text().toStdString(), "弹出光盘");
  EXPECT_NE(page.Tree().GetChildItem(page.Tree().GetRootItem()), nullptr);
  broadcast = NextBroadcast(*window);
  ASSERT_TRUE(broadcast.has_value()) << "no insertion";
  EXPECT_EQ(broadcast->first, DBT_DEVICEARRIVAL);
  EXPECT_EQ(broadcast->second, unitE);

  // Each drive shows its own door; F's door moves alone.
  page.Drives().SetCurSel(1);
  page.SendMessage(WM_COMMAND, MAKELONG(CCdromFilelistPage::kDrives, CBN_SELCHANGE), 0);
  door->click();
  EXPECT_TRUE(platform::disc::FindDrive('F')->doorOpen);
  EXPECT_FALSE(platform::disc::FindDrive('E')->doorOpen);
  page.Drives().SetCurSel(0);
  page.SendMessage(WM_COMMAND, MAKELONG(CCdromFilelistPage::kDrives, CBN_SELCHANGE), 0);
  EXPECT_EQ(door->text().toStdString(), "弹出光盘");
  page.DestroyWindow();
  platform::UnregisterWindowTarget(hwnd);
}

TEST_F(SourceSheet, TitleTipShowsACutPathWholeAndNothingForOneThatFits) {
  std::string initFolder = (temp_ / "media" / "Video").string();
  CFileListDlg page(initFolder);
  const std::string longPath = (temp_ / "media" / "一个很长很长的文件夹名字" / "另一个很长很长的文件夹名字" / "片子.mpg").string();
  // Adding a char to a std::string appends a real NUL, building a two-name block.
  const std::string block = longPath + '\0' + "a.mpg" + '\0' + '\0';
  page.SetFiles(block.c_str());
  ASSERT_TRUE(page.Create(&owner_));
  page.ShowWindow(true);
  owner_.ShowWindow(true);
  QApplication::setActiveWindow(page.List().Widget()->window());
  page.List().SetFocus();
  varnplayer_test::Pump(30);
  // The tests below rely on the list's window being active and holding focus.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  TitleTipEx& tip = page.List().TitleTip();

  // A move over the item's cell as the mouse makes it: to the view's viewport.
  QAbstractItemView* view = nullptr;
  // The last visible item view is taken; mouse events must go to its viewport.
  for (auto* candidate : page.List().Widget()->findChildren<QAbstractItemView*>())
    if (candidate->isVisible()) view = candidate;
  ASSERT_NE(view, nullptr);
  auto moveOver = [&](int item, Qt::MouseButtons buttons) {
    RECT cell{};
    EXPECT_TRUE(page.List().GetItemRect(item, &cell));
    // Ten pixels into the cell at its vertical middle, then mapped from list to viewport
    // coordinates.
    const QPoint inList(cell.left + 10, (cell.top + cell.bottom) / 2);
    const QPoint inViewport = view->viewport()->mapFrom(page.List().Widget(), inList);
    QMouseEvent move(QEvent::MouseMove, QPointF(inViewport), QPointF(view->viewport()->mapToGlobal(inViewport)),
                     Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
  };
  struct Case {
    const char* name;
    int item;
    Qt::MouseButtons buttons;
    bool shown;
  } cases[] = {
      {"a path cut by the list's edge", 0, Qt::NoButton, true},
      {"a name that fits", 1, Qt::NoButton, false},
      {"a cut path while a button is held", 0, Qt::LeftButton, false},
  };
  for (const Case& c : cases) {
    moveOver(c.item, c.buttons);
    EXPECT_EQ(tip.IsShown(), c.shown) << c.name;
    if (c.shown) {
      EXPECT_EQ(tip.Text(), longPath) << c.name;
      RECT cell{};
      page.List().GetItemRect(c.item, &cell);
      POINT corner{cell.left, cell.top};
      page.List().ClientToScreen(&corner);
      // The tip's top matches the cell's top in screen coordinates, so it lies over the cell.
      EXPECT_EQ(tip.Widget()->geometry().top(), corner.y) << "over the item's own cell";
      EXPECT_GT(tip.Widget()->width(), page.List().Widget()->width()) << "the whole path";
      varnplayer_test::SaveScreenshot(tip, "file_list_title_tip");
    }
    // Hidden after each case so the next starts with no tip shown.
    tip.Hide();
  }
  page.DestroyWindow();
  // Destroying the page destroys the tip's widget along with the list.
  EXPECT_EQ(tip.Widget(), nullptr) << "the tip goes with the list";
}

}  // namespace
