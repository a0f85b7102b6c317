/*
 * These tests drive CListBoxController through FakeSite, which counts repaints and plays, records
 * message ids and resolves shortcuts from a table. Fill gives each row a title "t<n>" from its
 * fill position, so a title identifies an item after it has been moved or had rows removed around
 * it. The tests cover play requests, edits keyed by item id, mouse presses that return what the
 * view must capture, arrow paging, scroll-thumb dragging, drag-and-drop with an insertion marker,
 * and the item menu's commands.
 */
#include "programs/varnamp/core/list_box_controller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/support/temp_folder.h"

namespace {
using namespace varnamp;
namespace fs = std::filesystem;

// The view's stand-in: counts repaints, records messages and plays, resolves shortcuts from
// a table.
class FakeSite : public IListBoxSite {
 public:
  void Changed() override { ++changes; }
  void ShowMessage(int stringId) override { messages.push_back(stringId); }
  void NotifyPlay() override { ++plays; }
  // Returns an empty string for any path not in the table.
  std::string ResolveShortcut(const std::string& path) override {
    const auto found = shortcuts.find(path);
    return found != shortcuts.end() ? found->second : std::string();
  }

  int changes = 0;
  int plays = 0;
  std::vector<int> messages;
  std::map<std::string, std::string> shortcuts;
};

// Rows of 12 + 4 pixels: a client of 100 x (4 + 16 * 5) shows five rows.
class ListBoxControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_.SetMetrics(ListMetrics{12, 4, 8, 16});
    list_.SetClientSize(100, 4 + 16 * 5);
  }

  // The title comes from the index within paths, not from the row's later position.
  void Fill(const std::vector<std::string>& paths) {
    for (size_t i = 0; i < paths.size(); ++i)
      list_.InsertItem(std::string("t").append(std::to_string(i)), paths[i], 60, -1);
  }

  // Aims 10 px in from the row's left edge at its vertical middle, so the point lies well inside
  // the row. The check fails if the index has no rectangle.
  POINT RowPoint(int index) const {
    RECT row{};
    EXPECT_TRUE(list_.ItemRect(index, &row));
    return POINT{row.left + 10, (row.top + row.bottom) / 2};
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int i = 0; i < list_.GetCount(); ++i) titles.push_back(*list_.GetTitle(i));
    return titles;
  }

  FakeSite site_;
  CListBoxController list_{site_};
};

TEST_F(ListBoxControllerTest, PlayingAskedOnlyForItemsWithALocalPath) {
  struct Case {
    const char* path;
    bool plays;
  };
  for (const Case& c : {Case{"file:///m/a.mp3", true}, Case{"cda://D,3", true}, Case{"http://radio/live", false}}) {
    SCOPED_TRACE(c.path);
    list_.ClearList();
    // The controller holds a reference to site_, so site_ is reset by assignment to clear the
    // counters and message ids between cases without breaking that reference.
    site_ = FakeSite{};
    Fill({"file:///m/x.mp3", c.path});
    list_.SelectOnly(1, true);
    EXPECT_TRUE(list_.RunCommand(CListBoxController::kCmdPlaySelected));
    EXPECT_EQ(site_.plays, c.plays ? 1 : 0);
    EXPECT_EQ(site_.messages, c.plays ? std::vector<int>{} : std::vector<int>{kListMessageUnplayable});
    // A refused stream address leaves no current item, shown by -1.
    EXPECT_EQ(list_.Model().CurrentIndexRaw(), c.plays ? 1 : -1);
  }
}

TEST_F(ListBoxControllerTest, EditAppliesToTheSameItemWhereverItMoved) {
  Fill({"file:///m/a.mp3", "file:///m/b.mp3", "http://radio/live"});
  list_.SelectOnly(1, true);
  const std::optional<EditableItem> item = list_.ItemToEdit();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->localPath, "/m/b.mp3");
  list_.RemoveItems(0, 1);  // the list changes while the dialog is open
  list_.ApplyEdit(item->id, "new", "/m/c.mp3");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"new", "t2"}));
  EXPECT_EQ(*list_.GetPath(0), "file:///m/c.mp3");
  EXPECT_EQ(list_.GetSeconds(0), -1) << "the length is asked again";

  // An empty path is refused with a message, and the title stays unchanged.
  list_.ApplyEdit(item->id, "x", "");
  EXPECT_EQ(site_.messages, std::vector<int>{kListMessageUnplayable}) << "an empty path is refused";
  EXPECT_EQ(*list_.GetTitle(0), "new");

  list_.SelectOnly(1, true);
  EXPECT_FALSE(list_.ItemToEdit()) << "a stream address has no file to edit";
  EXPECT_EQ(site_.messages.back(), kListMessageDamaged);

  list_.RemoveItems(0, 1);
  // The id no longer matches any row, so the edit is dropped.
  list_.ApplyEdit(item->id, "gone", "/m/d.mp3");
  EXPECT_EQ(Titles(), std::vector<std::string>{"t2"}) << "an item removed meanwhile is not brought back";
  EXPECT_FALSE(list_.RunCommand(CListBoxController::kCmdEditSelected)) << "the view opens the dialog";
}

TEST_F(ListBoxControllerTest, PressesTellTheViewWhatToCaptureAndArrowsPage) {
  Fill({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
  const RECT up = list_.Model().UpArrow(), down = list_.Model().DownArrow(), track = list_.Model().Track();
  EXPECT_EQ(list_.ButtonDown(RowPoint(2), false, false), ListPress::kRows);
  list_.MouseMove(RowPoint(4));
  list_.ButtonUp();
  // Row 2 is dragged to row 4, so the item titled t2 now sits at index 4.
  EXPECT_EQ(Titles()[4], "t2") << "dragging a row moves it";

  EXPECT_EQ(list_.ButtonDown(POINT{down.left + 2, down.top + 2}, false, false), ListPress::kArrow);
  EXPECT_TRUE(list_.DownPressed());
  list_.ArrowTimer();
  // Five rows are visible, so one tick moves the top index from 0 to 5.
  EXPECT_EQ(list_.GetTopIndex(), 5) << "each arrow tick pages";
  list_.ButtonUp();
  EXPECT_FALSE(list_.DownPressed());
  list_.ArrowTimer();
  EXPECT_EQ(list_.GetTopIndex(), 5) << "no paging once released";

  EXPECT_EQ(list_.ButtonDown(POINT{up.left + 2, up.top + 2}, false, false), ListPress::kArrow);
  EXPECT_TRUE(list_.UpPressed());
  list_.ButtonUp();
  EXPECT_EQ(list_.ButtonDown(POINT{track.left + 2, track.top + 1}, false, false), ListPress::kThumb);
  EXPECT_EQ(list_.GetTopIndex(), 0) << "a press on the track above the thumb moves it there";
  list_.MouseMove(POINT{track.left + 2, track.bottom - 1});
  // Dragging the thumb to the bottom of the track scrolls to the last full page: 12 - 5 = 7.
  EXPECT_EQ(list_.GetTopIndex(), list_.GetCount() - list_.Model().Rows());
  list_.ButtonUp();

  list_.ClearList();
  EXPECT_EQ(list_.ButtonDown(POINT{10, 10}, false, false), ListPress::kNone) << "nothing to select";
}

TEST_F(ListBoxControllerTest, DroppedShortcutsAreAddedAsTheirTargetsAtTheMarker) {
  test_support::TempFolder folder;
  std::ofstream(folder / "song.mp3") << "x";
  std::ofstream(folder / "link.desktop") << "x";
  std::ofstream(folder / "note.txt") << "x";
  site_.shortcuts[(folder / "link.desktop").string()] = (folder / "song.mp3").string();
  Fill({"file:///m/a.mp3", "file:///m/b.mp3", "file:///m/c.mp3"});
  list_.DragEnter(RowPoint(1));
  // DragEnter inserts a marker row at the pointer's row, and DragOver then moves it to row 2.
  EXPECT_EQ(*list_.GetTitle(1), ">>拖拽对象插入该位置<<");
  list_.DragOver(RowPoint(2));
  list_.Drop({(folder / "link.desktop").string(), (folder / "note.txt").string()}, RowPoint(2));
  // The shortcut is added as its target and titled from the target's file name. note.txt is not
  // added. The marker is removed, and the drag state ends.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "t1", "song", "t2"}));
  EXPECT_FALSE(list_.Model().Dragging());
}

TEST_F(ListBoxControllerTest, ItemMenuSelectsTheRowUnderThePointerAndKeepsTheSelection) {
  Fill({"file:///m/a.mp3", "file:///m/b.mp3", "file:///m/c.mp3"});
  const RECT track = list_.Model().Track();
  // Over the scroll track no menu is prepared.
  EXPECT_FALSE(list_.PrepareItemMenu(POINT{track.left + 2, track.top + 2})) << "no menu over the scroll bar";
  EXPECT_TRUE(list_.PrepareItemMenu(RowPoint(1)));
  EXPECT_EQ(list_.IsSelected(1), 1);
  EXPECT_EQ(list_.IsSelected(0), 0);
  // Removes every row except the selected one.
  EXPECT_TRUE(list_.RunCommand(CListBoxController::kCmdKeepSelected));
  EXPECT_EQ(Titles(), std::vector<std::string>{"t1"});
  EXPECT_FALSE(list_.RunCommand(1)) << "not a command of the menu";
}

}  // namespace
