/*
 * Drives a CListBoxEx hosted in a small parent window with Win32-style messages and Qt events,
 * then checks the results through Items(). The tests cover mouse selection, row dragging, file
 * drops with a marker row, keys, the wheel and the arrow timer, playing, the item menu, adding
 * folders and paths, and saving and loading the default list. They also cover background
 * media-info lookups and a screenshot. The fixture builds the parent and the list in SetUp, and
 * the helpers read titles, selection and row geometry back as plain values, so each test checks
 * state rather than pixels.
 */
#include "programs/varnamp/ui/resources.h"
#include "programs/varnamp/ui/item_info_dialog.h"
#include "programs/varnamp/ui/list_box_ex.h"
#include "programs/varnamp/ui/list_box_playlist.h"
#include "programs/varnamp/ui/resource_ids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/win_defs.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_vm_player.h"
#include "tests/support/message_box_answers.h"
#include "tests/support/temp_folder.h"
#include "toolkit/core/ini_file.h"

namespace {
using namespace varnamp;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Passed to Create as the list's id; the tests expect the list to send this number to its parent
// as a message when an item is played, and ParentWindow counts it.
constexpr UINT kNotify = 2024;

// The playlist window's stand-in: records the list's notify message.
class ParentWindow : public CWnd {
 public:
  // Counts the notify message but still forwards it, like every other message, to the base window
  // procedure.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kNotify) ++notified;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // Checked by the play test: 0 after the stream is refused, 1 after a file is played.
  int notified = 0;
};

// Uses ../screenshots/varnamp next to the folder named by MORVANE_PROGRAM_DIR, or next to the
// working folder when that variable is unset, and creates it when it is missing.
fs::path ScreenshotFolder() {
  const char* programs = std::getenv("MORVANE_PROGRAM_DIR");
  fs::path folder = fs::path(programs != nullptr ? programs : ".") / ".." / "screenshots" / "varnamp";
  fs::create_directories(folder);
  return folder;
}

class ListBoxTest : public ::testing::Test {
 protected:
  // An application object must exist before any widget; events are pumped after creating the
  // 260x220 parent and the 240x200 list so the list has its final size before the tests read row
  // rectangles.
  void SetUp() override {
    platform::ui::EnsureApplication();
    parent_.CreateWnd(nullptr, RECT{0, 0, 260, 220}, 0, true);
    ASSERT_TRUE(list_.Create(kNotify, RECT{0, 0, 240, 200}, &parent_));
    test_support::PumpEvents();
  }

  void Fill(int count) {
    for (int i = 0; i < count; ++i) list_.Items().InsertItem("t" + std::to_string(i), "file:///m/" + std::to_string(i) + ".mp3", 60, -1);
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int i = 0; i < list_.Items().GetCount(); ++i) titles.push_back(*list_.Items().GetTitle(i));
    return titles;
  }

  // IsSelected is compared with 1, so only rows reported exactly as selected are collected.
  std::vector<int> Selected() const {
    std::vector<int> selected;
    for (int i = 0; i < list_.Items().GetCount(); ++i)
      if (list_.Items().IsSelected(i) == 1) selected.push_back(i);
    return selected;
  }

  // Returns a point 10 pixels in from the row's left edge, at its vertical middle; ItemRect fails,
  // and the test records a failure, for a row that is not shown.
  POINT RowPoint(int index) const {
    RECT row{};
    EXPECT_TRUE(list_.Items().ItemRect(index, &row));
    return POINT{row.left + 10, (row.top + row.bottom) / 2};
  }

  // MAKELONG puts x in the low word and y in the high word of the LPARAM, which is how mouse
  // messages carry client coordinates.
  void Mouse(UINT message, POINT point, WPARAM flags = 0) {
    list_.SendMessage(message, flags, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(point.x), static_cast<WORD>(point.y))));
  }

  ParentWindow parent_;
  CListBoxEx list_;
};

// A shift-click from row 1 to row 4 selects 1 to 4 and leaves the focus on the anchor, row 1; a
// ctrl-click on 3 then toggles only that row off.
TEST_F(ListBoxTest, ShiftClickSelectsARange) {
  Fill(8);
  Mouse(WM_LBUTTONDOWN, RowPoint(1), MK_LBUTTON);
  Mouse(WM_LBUTTONUP, RowPoint(1));
  Mouse(WM_LBUTTONDOWN, RowPoint(4), MK_LBUTTON | MK_SHIFT);
  Mouse(WM_LBUTTONUP, RowPoint(4), MK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(list_.Items().GetFocusIndex(), 1);
  Mouse(WM_LBUTTONDOWN, RowPoint(3), MK_LBUTTON | MK_CONTROL);
  Mouse(WM_LBUTTONUP, RowPoint(3), MK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 4}));
}

// A single move from row 1 straight to row 4 still lands the dragged item at 4. t2, t3 and t4 each
// move up one place, and the moved item is the only one selected and focused.
TEST_F(ListBoxTest, RowDragMovesTheRowAndKeepsTheOthersInOrder) {
  Fill(6);
  Mouse(WM_LBUTTONDOWN, RowPoint(1), MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, RowPoint(4), MK_LBUTTON);  // a fast move over three rows at once
  Mouse(WM_LBUTTONUP, RowPoint(4));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "t2", "t3", "t4", "t1", "t5"}));
  EXPECT_EQ(list_.Items().GetFocusIndex(), 4);
  EXPECT_EQ(Selected(), std::vector<int>{4});
}

// Four files are dropped on row 2: the .wma is not added, and the other three are inserted at 2 in
// the reverse of their URL order, giving z, y, x.
TEST_F(ListBoxTest, DropOnRowTwoInsertsThereInReverseOrder) {
  test_support::TempFolder folder;
  QList<QUrl> urls;
  for (const char* name : {"x.mp3", "y.wav", "z.mp3", "skip.wma"}) {
    std::ofstream(folder / name) << "x";
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString((folder / name).string())));
  }
  Fill(5);
  QMimeData data;
  data.setUrls(urls);
  const POINT at = RowPoint(2);
  // Entering over row 2 accepts the drag and puts the marker row there before anything is dropped.
  QDragEnterEvent enter(QPoint(at.x, at.y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list_.Widget(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(*list_.Items().GetTitle(2), ">>拖拽对象插入该位置<<") << "the marker row shows where the files go";
  // Over row 3 and back: the marker follows the pointer.
  const POINT below = RowPoint(3);
  QDragMoveEvent over(QPoint(below.x, below.y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list_.Widget(), &over);
  EXPECT_EQ(*list_.Items().GetTitle(3), ">>拖拽对象插入该位置<<");
  QDragMoveEvent back(QPoint(at.x, at.y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list_.Widget(), &back);
  EXPECT_EQ(*list_.Items().GetTitle(2), ">>拖拽对象插入该位置<<");
  // After the drop the marker row is gone: the result is the five old items around the three new
  // ones.
  QDropEvent drop(QPointF(at.x, at.y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list_.Widget(), &drop);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "t1", "z", "y", "x", "t2", "t3", "t4"}));

  // Below the last row: before the last item.
  list_.Items().ClearList();
  // A drop at y 190, below the two rows, inserts before the last item, giving t0, x, t1.
  Fill(2);
  QMimeData one;
  one.setUrls({urls.front()});
  QDragEnterEvent enterBelow(QPoint(20, 190), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list_.Widget(), &enterBelow);
  QDropEvent dropBelow(QPointF(20, 190), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list_.Widget(), &dropBelow);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "x", "t1"}));
}

// Each step is measured by the top index. With 40 items and `rows` rows shown, Page Down moves the
// top from 0 to rows, End reaches the last rows, and Home returns to 0.
TEST_F(ListBoxTest, KeysWheelAndArrowTimer) {
  Fill(40);
  const int rows = list_.Items().Model().Rows();
  ASSERT_GT(rows, 3);
  list_.SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ(list_.Items().GetTopIndex(), rows);
  list_.SendMessage(WM_KEYDOWN, VK_END, 1);
  EXPECT_GE(list_.Items().GetTopIndex(), 40 - rows - 1);
  list_.SendMessage(WM_KEYDOWN, VK_HOME, 1);
  EXPECT_EQ(list_.Items().GetTopIndex(), 0);
  // The expectations imply twelve wheel units per row with the remainder carried: 24 of the 30
  // make two rows, and the 6 left over plus the next 6 make a third.
  list_.Items().ScrollByWheel(-30);  // down 2 rows, 6 left over
  EXPECT_EQ(list_.Items().GetTopIndex(), 2);
  list_.Items().ScrollByWheel(-6);  // the touchpad's rest adds up to one more row
  EXPECT_EQ(list_.Items().GetTopIndex(), 3);
  list_.Items().ScrollByWheel(12);
  EXPECT_EQ(list_.Items().GetTopIndex(), 2) << "positive is up";
  // A Qt wheel event with an angle delta of +120 sent to the widget scrolls up one row, from 2 to
  // 1.
  QWheelEvent wheel(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(list_.Widget(), &wheel);
  EXPECT_EQ(list_.Items().GetTopIndex(), 1) << "the list's own wheel goes the same way";
  // Holding the down arrow pages on each tick of the 100 ms timer, not at the press.
  const RECT down = list_.Items().Model().DownArrow();
  // The press alone does not scroll, so the top stays at 1. The test then pumps events for up to 2
  // s until a tick has paged down by at least `rows`. After the release, 250 ms more of pumping
  // must leave the top unchanged, which shows the timer stopped.
  Mouse(WM_LBUTTONDOWN, POINT{down.left + 4, down.top + 4}, MK_LBUTTON);
  EXPECT_EQ(list_.Items().GetTopIndex(), 1);
  EXPECT_TRUE(test_support::WaitUntilPumped([&] { return list_.Items().GetTopIndex() >= 1 + rows; }, 2000ms));
  Mouse(WM_LBUTTONUP, POINT{down.left + 4, down.top + 4});
  const int stopped = list_.Items().GetTopIndex();
  test_support::PumpEvents(250ms);
  EXPECT_EQ(list_.Items().GetTopIndex(), stopped);
}

TEST_F(ListBoxTest, PlaySelectedNotifiesTheParentOrRefusesAStream) {
  test_support::MessageBoxAnswers answers({IDOK});
  list_.Items().InsertItem("Radio", "http://h/live", -1, -1);
  list_.Items().InsertItem("Song", "file:///m/a.mp3", -1, -1);
  list_.Items().SelectOnly(0, true);
  list_.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_EQ(answers.Asked().size(), 1u);
  EXPECT_EQ(answers.Asked()[0].text, "媒体文件的路径不正确或不存在该文件");
  EXPECT_EQ(parent_.notified, 0);
  std::string path;
  list_.Items().SetCurrentIndex(0);
  EXPECT_FALSE(list_.Items().GetCurrentLocalPath(&path)) << "a stream is not played as a file";
  list_.Items().SelectOnly(1, true);
  list_.SendMessage(WM_COMMAND, CListBoxController::kCmdPlaySelected);
  EXPECT_EQ(parent_.notified, 1);
  EXPECT_EQ(list_.Items().GetCurrentIndex(), 1);
  EXPECT_TRUE(list_.Items().GetCurrentLocalPath(&path));
  EXPECT_EQ(path, "/m/a.mp3");
}

// The track hook stands in for running the menu: it records each action's text and enabled state
// and returns `choose` as the picked command. In an empty list all four entries are disabled. Over
// row 3 of five they are enabled, and Keep Selected leaves only t3, which shows the right-click
// selected the row under the pointer.
TEST_F(ListBoxTest, ItemMenuSelectsTheRowAndGreysItsCommandsInAnEmptyList) {
  std::vector<std::pair<std::string, bool>> shown;  // text, enabled
  UINT choose = 0;
  CMenu::SetTrackHook([&](QMenu& menu) {
    shown.clear();
    for (QAction* action : menu.actions()) shown.emplace_back(action->text().toStdString(), action->isEnabled());
    return choose;
  });
  // QContextMenuEvent takes both the client and the screen position, so the client point is
  // converted with ClientToScreen.
  const auto openAt = [&](POINT client) {
    POINT screen = client;
    list_.ClientToScreen(&screen);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(client.x, client.y), QPoint(screen.x, screen.y));
    QApplication::sendEvent(list_.Widget(), &event);
    test_support::PumpEvents();
  };
  openAt(POINT{20, 20});
  ASSERT_EQ(shown.size(), 4u);
  for (const auto& [text, enabled] : shown) EXPECT_FALSE(enabled) << text;
  EXPECT_EQ(shown[0].first, "播放选中文件");
  // Registers the program's resources so the item-play bitmap loads before the menu is opened over
  // rows.
  RegisterAudioPlayerResources();  // as the program does: its play command has picture 150
  EXPECT_FALSE(platform::ui::LoadBitmapResource(kBitmapItemPlay).isNull());
  Fill(5);
  choose = CListBoxController::kCmdKeepSelected;
  openAt(RowPoint(3));
  for (const auto& [text, enabled] : shown) EXPECT_TRUE(enabled) << text;
  EXPECT_EQ(Titles(), std::vector<std::string>{"t3"}) << "the row under the pointer was the only one kept";
  // The hook captures `shown` and `choose` by reference, so it is cleared before those locals go
  // out of scope.
  CMenu::SetTrackHook(nullptr);
}

// A recursive add gives a, then d and e from the b subfolder, then c, then the .m3u's EXTINF
// title: names are sorted, the subfolder's contents sit at its place, and the .txt is skipped. The
// link back to the root adds nothing a second time. A non-recursive add gives a, c and the list.
// AddPath returns the number added: 1 for a .txt, 0 for a missing file.
TEST_F(ListBoxTest, AddFolderSortsByNameAndSkipsLinkedFolders) {
  test_support::TempFolder folder;
  fs::create_directories(folder / "b" / "deep");
  for (const char* name : {"c.mp3", "a.mp3", "b/d.wav", "b/deep/e.mp3", "b/notes.txt"}) std::ofstream(folder / name) << "x";
  std::ofstream(folder / "list.m3u") << "#EXTINF:5,From list\n/m/x.mp3\n";
  fs::create_directory_symlink(folder.Path(), folder / "b" / "loop");
  list_.Items().AddFolder(folder.Path().string(), true, -1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "d", "e", "c", "From list"}));
  list_.Items().ClearList();
  list_.Items().AddFolder(folder.Path().string(), false, -1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "c", "From list"}));
  list_.Items().ClearList();
  EXPECT_EQ(list_.Items().AddPath((folder / "b" / "notes.txt").string(), true), 1) << "the command line adds any file";
  EXPECT_EQ(Titles(), std::vector<std::string>{"notes"});
  EXPECT_EQ(list_.Items().AddPath((folder / "gone.mp3").string(), true), 0);
}

// A start in the music folder names its file relative to it; the items keep the whole path,
// so the default list still finds the file when the next start is made elsewhere.
TEST_F(ListBoxTest, RelativePathsAreStoredWhole) {
  test_support::TempFolder folder;
  fs::create_directories(folder / "lists" / "sub");
  std::ofstream(folder / "a b.mp3") << "x";
  std::ofstream(folder / "lists" / "sub" / "c.mp3") << "x";
  std::ofstream(folder / "lists" / "x.m3u") << "sub/c.mp3\n";
  const fs::path started = fs::current_path();
  // The working folder belongs to the whole process; it is changed here so the relative words
  // resolve inside the temporary folder, and it is set back after the loop.
  fs::current_path(folder.Path());
  const struct {
    const char* word;
    std::vector<std::string> paths;
  } cases[] = {
      {"a b.mp3", {"file://" + (folder / "a b.mp3").string()}},
      {"./lists/../a b.mp3", {"file://" + (folder / "a b.mp3").string()}},
      {"lists/x.m3u", {"file://" + (folder / "lists" / "sub" / "c.mp3").string()}},
      {"lists/sub", {"file://" + (folder / "lists" / "sub" / "c.mp3").string()}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list_.Items().AddPath(c.word, true), 1) << c.word;
    std::vector<std::string> paths;
    for (int i = 0; i < list_.Items().GetCount(); ++i) paths.push_back(*list_.Items().GetPath(i));
    EXPECT_EQ(paths, c.paths) << c.word;
  }
  fs::current_path(started);
}

// MORVANE_CONFIG_DIR sends the default list to a temporary folder. The list is saved while the
// marker row is present, yet loading brings back only the three real items, the stream URL, the
// 215-second length and the current index 2 passed to LoadDefaultList.
TEST_F(ListBoxTest, DefaultListRoundTripKeepsStreamsAndSkipsTheMarker) {
  test_support::TempFolder settings;
  test_support::ScopedEnv env("MORVANE_CONFIG_DIR", settings.Path().string());
  list_.Items().InsertItem("中文", "file:///m/a.mp3", 215, -1);
  list_.Items().InsertItem("Radio", "http://h/live", -1, -1);
  list_.Items().InsertItem("CD 音轨 2", "cda://E,2", 0, -1);
  // Files dragged over row 1: the marker row is there while the list is saved.
  QMimeData dragged;
  std::ofstream(settings / "dragged.mp3") << "x";
  dragged.setUrls({QUrl::fromLocalFile(QString::fromStdString((settings / "dragged.mp3").string()))});
  const POINT at = RowPoint(1);
  QDragEnterEvent enter(QPoint(at.x, at.y), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list_.Widget(), &enter);
  // While the drag is over the list, the marker row is an item of its own, which is why the count
  // is 4 when SaveDefaultList runs.
  ASSERT_EQ(list_.Items().GetCount(), 4) << "the marker row";
  ASSERT_TRUE(list_.Items().SaveDefaultList());
  QDragLeaveEvent leave;
  QApplication::sendEvent(list_.Widget(), &leave);
  EXPECT_EQ(list_.Items().GetCount(), 3) << "the marker row goes with the drag";
  list_.Items().ClearList();
  ASSERT_TRUE(list_.Items().LoadDefaultList(2));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"中文", "Radio", "CD 音轨 2"}));
  EXPECT_EQ(*list_.Items().GetPath(1), "http://h/live");
  EXPECT_EQ(list_.Items().GetSeconds(0), 215);
  EXPECT_EQ(list_.Items().GetCurrentIndex(), 2);
  // SaveM3u returns 0 for a name without the .m3u extension and creates no file.
  EXPECT_EQ(list_.Items().SaveM3u((settings / "list.txt").string()), 0);
  EXPECT_FALSE(fs::exists(settings / "list.txt"));
}

// The main window's view keeps the default list's current item in audio.ini.
TEST_F(ListBoxTest, TheDefaultListComesBackOnItsLastPlayedItem) {
  test_support::TempFolder settings;
  test_support::ScopedEnv env("MORVANE_CONFIG_DIR", settings.Path().string());
  const std::string ini = (settings / "audio.ini").string();
  CListBoxPlaylist playlist(list_, nullptr, ini);
  for (const char* name : {"a", "b", "c"}) list_.Items().InsertItem(name, std::string("file:///m/") + name + ".mp3", 60, -1);
  list_.Items().SetCurrentIndex(2);
  playlist.SaveDefaultList();
  EXPECT_EQ(CIniFile(ini).GetInt("MAIN_SETUP", "lastplayindex", -7), 2);
  list_.Items().ClearList();
  playlist.LoadDefaultList();
  EXPECT_EQ(list_.Items().GetCount(), 3);
  EXPECT_EQ(list_.Items().GetCurrentIndex(), 2);
}

// A gate the fake engine waits at inside GetMediaInfo.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = true;
  int waiting = 0;
  // Waiting is counted and the others are woken before blocking, so Waits, polled from the test
  // thread, sees the caller arrive; the predicate wait ignores spurious wakeups.
  void Pass() {
    std::unique_lock lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
    --waiting;
  }
  // Open is written under the lock and the notify happens after the lock is released; notify_all
  // wakes every caller held in Pass.
  void Set(bool value) {
    { std::lock_guard lock(mutex); open = value; }
    changed.notify_all();
  }
  bool Waits() { std::lock_guard lock(mutex); return waiting > 0; }
};

// strncpy copies at most the array's size and zero-fills the rest, so these short texts end
// terminated.
MediaInfo Info(int durationMs, const char* author, const char* title) {
  MediaInfo info{};
  info.durationMs = durationMs;
  std::strncpy(info.author, author, sizeof info.author);
  std::strncpy(info.title, title, sizeof info.title);
  return info;
}

// The fake engine knows at.mp3 (215 s, author A, title T) and t.mp3 (unknown length, title T
// only). The gate closes before the inserts, so the first lookup is held. Swapping items during
// the hold shows that results follow their items, not their old rows: "at" ends at 2 as A-T with
// 215 s, and t ends at 3 as T with -1.
TEST_F(ListBoxTest, WorkerResultsFollowTheirItemsAndFailuresAreAskedOnce) {
  FakeVMPlayer* engine = FakeVMPlayer::Create();
  {
    auto lock = engine->Lock();
    engine->values().mediaInfo["file:/m/at.mp3"] = Info(215000, "A", "T");
    engine->values().mediaInfo["file:/m/t.mp3"] = Info(-1, "", "T");
  }
  Gate gate;
  engine->OnCall("GetMediaInfo", [&](const FakeVMPlayer::Call&) {
    gate.Pass();
    return kPlayerOk;
  });
  list_.SetEngine(engine);
  gate.Set(false);
  list_.Items().InsertItem("at", "file:///m/at.mp3", -1, -1);
  list_.Items().InsertItem("t", "file:///m/t.mp3", -1, -1);
  list_.Items().InsertItem("missing", "file:///m/missing.mp3", -1, -1);
  list_.Items().InsertItem("CD 音轨 1", "cda://E,1", -1, -1);
  // The test relies on painting the rows to start the lookups.
  list_.Widget()->repaint();
  ASSERT_TRUE(test_support::WaitUntilPumped([&] { return gate.Waits(); }, 5000ms));
  list_.Items().SwapItems(0, 2);  // moved during the pass
  list_.Items().SwapItems(1, 3);
  gate.Set(true);
  ASSERT_TRUE(test_support::WaitUntilPumped([&] { return list_.Items().GetSeconds(2) == 215 && list_.Items().GetTitle(3) == "T"; }, 5000ms));
  EXPECT_EQ(*list_.Items().GetTitle(2), "A-T");
  EXPECT_EQ(list_.Items().GetSeconds(3), -1) << "an unknown length stays unknown";
  EXPECT_EQ(*list_.Items().GetTitle(0), "missing");
  EXPECT_EQ(*list_.Items().GetTitle(1), "CD 音轨 1");
  // More repaints must not ask again: three calls in all, for at, t and the missing file, and none
  // for the cda track.
  for (int i = 0; i < 5; ++i) {
    list_.Widget()->repaint();
    test_support::PumpEvents(10ms);
  }
  EXPECT_EQ(engine->CountOf("GetMediaInfo"), 3) << "the missing file is asked once; the CD track never";
  // An edit asks again, about the new path.
  CDialog::SetModalHook([](CDialog& dialog) {
    qobject_cast<QLineEdit*>(dialog.GetDlgItem(CItemInfoDialog::kNewPath)->Widget())->setText("/m/at.mp3");
    dialog.SendMessage(WM_COMMAND, IDOK);
  });
  list_.Items().SelectOnly(0, true);
  list_.SendMessage(WM_COMMAND, CListBoxController::kCmdEditSelected);
  CDialog::SetModalHook(nullptr);
  EXPECT_EQ(*list_.Items().GetPath(0), "file:///m/at.mp3");
  list_.Widget()->repaint();
  ASSERT_TRUE(test_support::WaitUntilPumped([&] { return list_.Items().GetTitle(0) == "A-T"; }, 5000ms));
  EXPECT_EQ(engine->CountOf("GetMediaInfo"), 4);
  // After the engine is detached, AddRef returning 2 means only the test's own reference remained;
  // the two Releases balance that AddRef and the reference from Create.
  list_.SetEngine(nullptr);
  EXPECT_EQ(engine->AddRef(), 2u) << "the list let its reference go";
  engine->Release();
  engine->Release();
}

// Draws long Latin, Chinese and mixed titles, a stream and twenty more rows on a dark palette,
// saves the image, and checks two pixels. The thumb must be in the scroll colour. The track frame
// left of the thumb must be the scroll colour plus 30 per channel: 60, 70, 90 becomes 90, 100,
// 120.
TEST_F(ListBoxTest, ScreenshotWithChineseAndOverlongTitles) {
  list_.SetBackColor(RGB(24, 28, 36));
  list_.SetTextColor(RGB(200, 210, 220));
  list_.SetScrollColor(RGB(60, 70, 90));
  list_.Items().InsertItem("月亮代表我的心", "file:///m/1.mp3", 215, -1);
  list_.Items().InsertItem("An overlong title that cannot possibly fit into the playlist row at all", "file:///m/2.mp3", 3725, -1);
  list_.Items().InsertItem("甜蜜蜜 - 一首很长很长很长很长很长很长很长很长的中文歌曲名字", "file:///m/3.mp3", 125, -1);
  list_.Items().InsertItem("Mixed 中文 and Latin 字符 in one very long title line", "file:///m/4.mp3", 7, -1);
  list_.Items().InsertItem("Radio", "http://h/live", -1, -1);
  for (int i = 0; i < 20; ++i) list_.Items().InsertItem("曲目 " + std::to_string(i + 6), "file:///m/x.mp3", 180 + i, -1);
  list_.Items().SetCurrentIndex(1);
  list_.Items().SelectOnly(2, true);
  const QImage shot = list_.Widget()->grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromStdString((ScreenshotFolder() / "playlist_list.png").string())));
  const RECT thumb = list_.Items().Model().Thumb();
  EXPECT_EQ(shot.pixelColor(thumb.left + 2, thumb.top + 1), QColor(60, 70, 90)) << "the thumb in the scroll colour";
  EXPECT_EQ(shot.pixelColor(thumb.left - 1, 18), QColor(90, 100, 120)) << "the track frame: scroll colour + 30";
}

}  // namespace
