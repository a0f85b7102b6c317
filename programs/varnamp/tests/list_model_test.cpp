/*
 * Tests CListModel without any window: inserting and removing, focus, click selection, play order,
 * layout and hit testing, the scrollbar thumb, paging, keyboard moves, the drag marker row, and
 * the LengthText and FitText helpers. ModelWith builds each model with fixed metrics and a client
 * height in which exactly `rows` rows fit, and Titles and Selected read its state back. Most cases
 * are tables, so each expected number can be traced from those metrics.
 */
#include "programs/varnamp/core/list_model.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {
using namespace varnamp;

// Rows of 12 + 4 pixels: a client of 100 x (4 + 16 * rows) shows `rows` rows.
CListModel ModelWith(int count, int rows = 5, int width = 100) {
  CListModel model;
  // With these metrics, row i starts at y = 4 + 16·i, as LayoutAndHitTest checks.
  model.SetMetrics(ListMetrics{12, 4, 8, 16});
  model.SetClientSize(width, 4 + 16 * rows);
  for (int i = 0; i < count; ++i)
    model.InsertItem(std::string("t").append(std::to_string(i)), std::string("file:///m/").append(std::to_string(i)),
                     -1, -1);
  return model;
}

std::vector<int> Selected(const CListModel& model) {
  std::vector<int> selected;
  for (int i = 0; i < model.Count(); ++i)
    if (model.Item(i)->selected) selected.push_back(i);
  return selected;
}

std::vector<std::string> Titles(const CListModel& model) {
  std::vector<std::string> titles;
  for (int i = 0; i < model.Count(); ++i) titles.push_back(model.Item(i)->title);
  return titles;
}

// Inserting at 0 into an empty list lands at 0, a position below -1 appends, and a length of -7 is
// stored as -1. The first item becomes selected and focused, and inserting before it moves the
// focus with it. RemoveItems returns how many went: none for an index past the end, a zero count
// or -2. A count past the end is cut to what is left. On a one-item list, -1 removes it, and
// current and focus then become -1.
TEST(ListModelTest, InsertAndRemoveKeepFocusAndTop) {
  CListModel model = ModelWith(0);
  EXPECT_EQ(model.InsertItem("a", "file:///a", -7, 0), 0) << "position 0 of an empty list is at the count";
  EXPECT_EQ(model.InsertItem("a", "file:///a", -7, -5), 1) << "a position below -1 appends";
  EXPECT_EQ(model.Item(0)->seconds, -1);
  EXPECT_EQ(Selected(model), std::vector<int>{0}) << "the first item becomes selected and the focus";
  EXPECT_EQ(model.FocusIndex(), 0);
  model.InsertItem("b", "file:///b", 5, -1);
  model.InsertItem("c", "file:///c", 5, 0);
  EXPECT_EQ(Titles(model), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(model.FocusIndex(), 1) << "the focus follows its item down";
  EXPECT_NE(model.Item(0)->id, model.Item(1)->id);

  EXPECT_EQ(model.RemoveItems(3, 1), 0);
  EXPECT_EQ(model.RemoveItems(0, 0), 0);
  EXPECT_EQ(model.RemoveItems(-2, 1), 0);
  EXPECT_EQ(model.RemoveItems(1, 10), 1) << "removes what is left";
  EXPECT_EQ(Titles(model), std::vector<std::string>{"c"});
  EXPECT_EQ(model.RemoveItems(-1, 1), 1);
  EXPECT_EQ(model.Count(), 0);
  EXPECT_EQ(model.GetCurrentIndex(), -1);
  EXPECT_EQ(model.FocusIndex(), -1);
}

// A plain click on 1 and a ctrl-click on 3 select both. Item 3 has moved to index 2 by the time it
// is removed, so the top becomes 2. Inverting a selection of only item 0 selects 1 to 3, so
// RemoveSelected leaves t0.
TEST(ListModelTest, RemoveSelectedAndKeepSelected) {
  CListModel model = ModelWith(6);
  model.SetTopIndex(4);
  model.Click(1, false, false);
  model.Click(3, false, true);
  model.RemoveSelected();
  EXPECT_EQ(Titles(model), (std::vector<std::string>{"t0", "t2", "t4", "t5"}));
  EXPECT_EQ(model.TopIndex(), 2) << "the top becomes the place of the last removal";
  model.SelectOnly(0, true);
  model.SetAllSelected(true, false);  // invert: keep only item 0
  model.RemoveSelected();
  EXPECT_EQ(Titles(model), std::vector<std::string>{"t0"});
}

// Each case selects the focus row (row 0 when focus is -1), sets the focus, then clicks. Shift
// selects from the focus to the clicked row in either direction and keeps the focus. Shift with no
// focus acts as a plain click. Ctrl toggles the clicked row and takes the focus. Shift with ctrl
// selects the range but leaves the clicked end out.
TEST(ListModelTest, ClickSelectionTable) {
  struct Case {
    const char* name;
    int focus;
    int clicked;
    bool shift, ctrl;
    std::vector<int> selected;
    int focusAfter;
  };
  const std::vector<Case> cases = {
      {"plain click", 1, 4, false, false, {4}, 4},
      {"shift down", 1, 4, true, false, {1, 2, 3, 4}, 1},
      {"shift up", 5, 2, true, false, {2, 3, 4, 5}, 5},
      {"shift without focus", -1, 3, true, false, {3}, 3},
      {"shift and ctrl invert the clicked end", 1, 4, true, true, {1, 2, 3}, 1},
      {"ctrl adds", 1, 4, false, true, {1, 4}, 4},
      {"ctrl removes", 1, 1, false, true, {}, 1},
  };
  for (const Case& c : cases) {
    CListModel model = ModelWith(8);
    model.SelectOnly(std::max(c.focus, 0), true);
    model.SetFocusIndex(c.focus);
    model.Click(c.clicked, c.shift, c.ctrl);
    EXPECT_EQ(Selected(model), c.selected) << c.name;
    EXPECT_EQ(model.FocusIndex(), c.focusAfter) << c.name;
  }
}

// Both calls give -1 on an empty list. From item 3, Next wraps to 0, and Previous then gives 3, so
// each call moves the current item. Setting index 9 of four gives 0, and an unknown order, 7,
// falls back to sequential.
TEST(ListModelTest, SequentialOrderWraps) {
  CListModel empty = ModelWith(0);
  EXPECT_EQ(empty.NextItem(), -1);
  EXPECT_EQ(empty.PreviousItem(), -1);
  CListModel model = ModelWith(4);
  EXPECT_EQ(model.NextItem(), 0) << "no current item yet";
  model.SetCurrentIndex(3);
  EXPECT_EQ(model.NextItem(), 0);
  EXPECT_EQ(model.PreviousItem(), 3);
  model.SetCurrentIndex(9);
  EXPECT_EQ(model.CurrentIndexRaw(), 0) << "an invalid index sets item 0";
  model.SetPlayOrder(7);
  EXPECT_EQ(model.PlayOrder(), kOrderSequential);
}

// With a seeded Mersenne Twister as the index source, 5000 draws must reach every item, the last
// one included, each within a fifth of the even share: 2500±500 for two items, 1000±200 for five.
TEST(ListModelTest, RandomOrderReachesEveryItemUniformly) {
  for (const int count : {2, 5}) {
    CListModel model = ModelWith(count);
    model.SetPlayOrder(kOrderRandom);
    std::mt19937 engine(1234);
    model.SetRandomIndex([&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); });
    std::map<int, int> hits;
    constexpr int kDraws = 5000;
    for (int i = 0; i < kDraws; ++i) ++hits[model.NextItem()];
    ASSERT_EQ(static_cast<int>(hits.size()), count) << "every item, the last one included";
    for (const auto& [index, n] : hits) EXPECT_NEAR(n, kDraws / count, kDraws / count / 5) << count << " items, " << index;
  }
}

// A width of 120 leaves 88 pixels of text after the two 16-pixel margins, and row 2 spans y 36 to
// 52. HitTest clamps a point above the rows to the top row and one below to the last shown row.
// With top 17 of 20 that row is item 19, not 21. With top 10, y 20 lies in the second row, giving
// item 11.
TEST(ListModelTest, LayoutAndHitTest) {
  CListModel model = ModelWith(20, 5, 120);
  EXPECT_EQ(model.Rows(), 5);
  EXPECT_EQ(model.TextWidth(), 120 - 16 - 16);
  RECT row{};
  ASSERT_TRUE(model.ItemRect(2, &row));
  EXPECT_EQ(row.top, 4 + 2 * 16);
  EXPECT_EQ(row.bottom, 4 + 3 * 16);
  EXPECT_FALSE(model.ItemRect(5, &row)) << "below the rows shown";
  struct Case {
    int top, y, expected;
  };
  for (const Case& c : std::vector<Case>{{0, -30, 0}, {0, 4, 0}, {0, 20, 1}, {0, 36, 2}, {0, 500, 4}, {17, 500, 19}, {10, 20, 11}}) {
    model.SetTopIndex(c.top);
    EXPECT_EQ(model.HitTest(POINT{10, c.y}), c.expected) << "top " << c.top << " y " << c.y;
  }
  CListModel empty = ModelWith(0);
  EXPECT_EQ(empty.HitTest(POINT{10, 10}), -1);
}

TEST(ListModelTest, ThumbOfAThousandItemsIsSixPixelsCentred) {
  // 10 rows of 22 pixels and a track of 200 pixels: the thumb would be 2 pixels high.
  CListModel tall;
  tall.SetMetrics(ListMetrics{18, 4, 8, 16});
  tall.SetClientSize(100, 232);
  for (int i = 0; i < 1000; ++i) tall.InsertItem("t", "file:///t", -1, -1);
  ASSERT_EQ(tall.Rows(), 10);
  tall.SetTopIndex(500);
  // Top 500 of 1000 puts the 2-pixel thumb at 16 + 200·500/1000 = 116, centred at 117. The 6-pixel
  // thumb keeps that centre, from 114 to 120, and sits one pixel inside the 16-pixel bar on both
  // sides.
  const RECT thumb = tall.Thumb();
  EXPECT_EQ(thumb.bottom - thumb.top, 6);
  EXPECT_EQ(thumb.top, 16 + 100 + 1 - 3) << "centred on the 2-pixel thumb at 116";
  EXPECT_EQ(thumb.left, 100 - 16 + 1);
  EXPECT_EQ(thumb.right, 100 - 1);
}

// End (the thumb at the bottom of its track) shows the last rows of the list, however long:
// a thumb rounded down to no height used to scroll the whole list away.
TEST(ListModelTest, TheThumbAtTheBottomShowsTheLastRows) {
  // For every length, a thumb dragged to the bottom of the track must show the last ten rows (top
  // = count - 10) and stay inside the track at both ends, even for 20000 items, where the
  // proportional thumb is far under one pixel.
  for (const int count : {15, 999, 1000, 20000}) {
    CListModel model;
    model.SetMetrics(ListMetrics{18, 4, 8, 16});
    model.SetClientSize(100, 232);
    for (int i = 0; i < count; ++i) model.InsertItem("t", "file:///t", -1, -1);
    ASSERT_EQ(model.Rows(), 10);
    model.ScrollToThumb(model.Track().bottom);
    EXPECT_EQ(model.TopIndex(), count - 10) << count;
    EXPECT_LE(model.Thumb().bottom, model.Track().bottom) << count;
    model.ScrollToThumb(0);
    EXPECT_GE(model.Thumb().top, model.Track().top) << count;
  }
}

// A negative thumb position clamps to top 0. A huge one gives the value the test recomputes from
// the track height, capped at count - rows = 95. Zero, tiny, negative or 32-pixel client sizes
// must give top 0, a row count of at least 0 and an empty thumb.
TEST(ListModelTest, ScrollToThumbIsGuardedAndClamped) {
  CListModel model = ModelWith(100, 5);
  model.ScrollToThumb(-50);
  EXPECT_EQ(model.TopIndex(), 0);
  model.ScrollToThumb(100000);
  const RECT track = model.Track();
  const int height = track.bottom - track.top;
  EXPECT_EQ(model.TopIndex(), std::min(100 * (height - 5 * height / 100) / height, 100 - 5));
  for (const auto& [width, height2] : std::vector<std::pair<int, int>>{{0, 0}, {10, 20}, {-5, -5}, {100, 32}}) {
    CListModel small = ModelWith(10);
    small.SetClientSize(width, height2);
    small.ScrollToThumb(5);  // a track of no height must not divide by zero
    EXPECT_EQ(small.TopIndex(), 0);
    EXPECT_GE(small.Rows(), 0);
    EXPECT_EQ(small.Thumb().bottom, 0) << "no thumb without a track";
  }
}

// With 12 items and 5 rows, Page Down goes from 0 to 5, then stops at 7 = 12 - 5, and returns
// false once it cannot move. After one row up to 6, Page Up goes to 1 and then 0.
TEST(ListModelTest, PagesAndRows) {
  CListModel model = ModelWith(12, 5);
  EXPECT_TRUE(model.PageDown());
  EXPECT_EQ(model.TopIndex(), 5);
  EXPECT_TRUE(model.PageDown());
  EXPECT_EQ(model.TopIndex(), 7) << "count - rows";
  EXPECT_FALSE(model.PageDown());
  EXPECT_FALSE(model.ScrollRowDown());
  EXPECT_TRUE(model.ScrollRowUp());
  EXPECT_TRUE(model.PageUp());
  EXPECT_EQ(model.TopIndex(), 1);
  EXPECT_TRUE(model.PageUp());
  EXPECT_EQ(model.TopIndex(), 0);
  EXPECT_FALSE(model.ScrollRowUp());
}

// Within the shown rows, the selection moves one place. At the last or first shown row, the top
// also scrolls by one, and at either end of the list nothing changes. From a focus above the rows,
// Down goes to the top row. From below them, Down goes to 0 and Up to the last shown row, 4.
TEST(ListModelTest, KeyboardMoves) {
  struct Case {
    const char* name;
    bool down;
    int top, focus;
    int selectedAfter, topAfter;
  };
  const std::vector<Case> cases = {
      {"down inside the rows", true, 0, 2, 3, 0},
      {"down on the last row scrolls", true, 0, 4, 5, 1},
      {"down on the last item stays", true, 7, 11, 11, 7},
      {"down from above the rows", true, 5, 1, 5, 5},
      {"down from below the rows", true, 0, 9, 0, 0},
      {"up inside the rows", false, 0, 3, 2, 0},
      {"up on the first row scrolls", false, 3, 3, 2, 2},
      {"up on item 0 stays", false, 0, 0, 0, 0},
      {"up from outside the rows", false, 0, 9, 4, 0},
  };
  for (const Case& c : cases) {
    CListModel model = ModelWith(12, 5);
    model.SetTopIndex(c.top);
    model.SelectOnly(c.focus, true);
    if (c.down) model.MoveDown(false);
    else model.MoveUp(false);
    EXPECT_EQ(Selected(model), std::vector<int>{c.selectedAfter}) << c.name;
    EXPECT_EQ(model.FocusIndex(), c.selectedAfter) << c.name;
    EXPECT_EQ(model.TopIndex(), c.topAfter) << c.name;
  }
  CListModel empty = ModelWith(0);
  empty.MoveDown(false);
  empty.MoveUp(false);
  EXPECT_EQ(empty.Count(), 0);
}

// SetCurrentIndex moves an item onto the middle of the five rows: 20 gives top 18, and 10 with top
// 10 gives 8. The top is capped at 25 = 30 - 5 for item 28, and items near the start leave it at
// 0.
TEST(ListModelTest, EnsureCurrentVisible) {
  struct Case {
    int count, top, current, topAfter;
  };
  for (const Case& c : std::vector<Case>{{30, 0, 2, 0}, {30, 0, 20, 18}, {30, 0, 28, 25}, {30, 10, 10, 8}, {30, 0, 0, 0}}) {
    CListModel model = ModelWith(c.count, 5);
    model.SetTopIndex(c.top);
    model.SetCurrentIndex(c.current);
    EXPECT_EQ(model.TopIndex(), c.topAfter) << "current " << c.current;
  }
}

// The marker is an item of its own: after moving it to 4, t2 and t3 keep their places in front of
// it. EndMarker takes it out, so the count is 5 again, but MarkerIndex keeps 4 for the drop.
TEST(ListModelTest, MarkerRowMovesAndLeaves) {
  CListModel model = ModelWith(5);
  model.BeginMarker(2);
  ASSERT_TRUE(model.Dragging());
  EXPECT_EQ(model.Item(2)->title, std::string(kMarkerTitle));
  EXPECT_EQ(model.Item(2)->path, std::string(kMarkerPath));
  model.MoveMarker(4);
  EXPECT_EQ(model.MarkerIndex(), 4);
  EXPECT_EQ(model.Item(4)->title, std::string(kMarkerTitle));
  EXPECT_EQ(model.Item(2)->title, "t2");
  EXPECT_EQ(model.Item(3)->title, "t3");
  model.EndMarker();
  EXPECT_FALSE(model.Dragging());
  EXPECT_EQ(model.Count(), 5);
  EXPECT_EQ(model.MarkerIndex(), 4) << "kept for the drop";
  EXPECT_EQ(Titles(model), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4"}))
      << "a jump of the marker leaves the order of the items alone";
}

// Under a minute gives two digits, under an hour m:ss padded to five characters, and longer
// h:mm:ss padded to eight; 0 and negative lengths give an empty text.
TEST(ListModelTest, LengthTexts) {
  const std::vector<std::pair<int, std::string>> cases = {
      {3725, " 1:02:05"}, {125, " 2:05"}, {7, "07"}, {0, ""}, {-1, ""}, {36000, "10:00:00"}, {60, " 1:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(LengthText(seconds), text) << seconds;
}

// The width function gives 10 pixels per UTF-8 lead byte. With it, 65 pixels keep three Chinese
// characters before the dots, and even 1 pixel keeps one.
TEST(ListModelTest, FitTextCutsWholeCharacters) {
  const auto width = [](std::string_view text) {
    int w = 0;  // 10 pixels per character, however many bytes it takes
    for (char c : text) w += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 10 : 0;
    return w;
  };
  EXPECT_EQ(FitText("abc", 35, width), "abc");
  EXPECT_EQ(FitText("abcdef", 40, width), "a...") << "1 char + 30 + 5 fits 40";
  EXPECT_EQ(FitText("月亮代表我的心", 65, width), "月亮代...");
  EXPECT_EQ(FitText("月亮代表我的心", 1, width), "月...") << "at least one character";
  EXPECT_EQ(FitText("", 0, width), "");
  const std::string mixed = "1.月a亮b代";
  // For every width from 0 to 119, the result is the whole text or a prefix of it followed by
  // three dots, and the prefix must not end inside a multi-byte character.
  for (int available = 0; available < 120; ++available) {
    const std::string fitted = FitText(mixed, available, width);
    EXPECT_TRUE(fitted == mixed || mixed.compare(0, fitted.size() - 3, fitted, 0, fitted.size() - 3) == 0);
    // Never a split character: every lead byte's continuation bytes are all there.
    std::string_view body(fitted);
    if (fitted != mixed) body.remove_suffix(3);
    for (size_t i = 0; i < body.size();) {
      const unsigned char lead = static_cast<unsigned char>(body[i]);
      // Sequence length from the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
      // else four.
      const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      ASSERT_LE(i + length, body.size()) << available;
      i += length;
    }
  }
}

}  // namespace
