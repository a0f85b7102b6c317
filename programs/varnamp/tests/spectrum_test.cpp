/*
 * Tests the pieces of the spectrum display. CSpectrumState keeps per-bar levels, peak marks and
 * hold counters, and each data block updates them. ComputeSpectrumLayout and SpectrumRowColour
 * place and colour the bars, and SpectrumChangedRect finds the area to redraw between two states.
 * CSpectrumSink carries blocks from another thread to the reader, bounded and in order.
 */
#include "programs/varnamp/core/spectrum.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
using namespace varnamp;

// A block of count bars, all silent except the first, which is set to first.
std::vector<std::uint8_t> Bars(int count, int first = 0) {
  std::vector<std::uint8_t> bars(static_cast<std::size_t>(count), 0);
  bars[0] = static_cast<std::uint8_t>(first);
  return bars;
}

TEST(SpectrumStateTest, FirstBlockUsesTheInitialArrays) {
  CSpectrumState state;
  const auto bars = Bars(19);
  state.SetData(1, 19, 18, bars.data());
  EXPECT_EQ(state.Holds()[0], 9);  // counted down from the initial 10, not made anew
  // Level 0 gives a peak of 1, one above the level.
  EXPECT_EQ(state.Peaks()[0], 1);
  const auto more = Bars(10);
  state.SetData(1, 10, 18, more.data());
  EXPECT_EQ(state.Levels().size(), 10u);
  EXPECT_EQ(state.Holds()[0], 9);  // a new bar count starts from 10 again
}

TEST(SpectrumStateTest, PeakStandsThenFallsFasterToTheFloor) {
  CSpectrumState state;
  const auto loud = Bars(19, 10);
  const auto silence = Bars(19);
  state.SetData(1, 19, 18, loud.data());
  EXPECT_EQ(state.Levels()[0], 10);
  // Level 10 gives a peak of 11 and a hold counter of 20.
  EXPECT_EQ(state.Peaks()[0], 11);
  EXPECT_EQ(state.Holds()[0], 20);

  std::vector<int> dropsAt;  // block numbers at which the peak went down
  int peak = 11;
  // Eighty silent blocks bring the peak down to the floor of 1.
  for (int block = 1; block <= 80; ++block) {
    state.SetData(1, 19, 18, silence.data());
    if (state.Peaks()[0] < peak) dropsAt.push_back(block);
    EXPECT_LE(peak - state.Peaks()[0], 1) << "one step at a time";
    peak = state.Peaks()[0];
  }
  EXPECT_EQ(peak, 1);
  ASSERT_EQ(dropsAt.size(), 10u);
  EXPECT_GE(dropsAt[0], 5) << "the new peak stands a while";
  for (std::size_t i = 2; i < dropsAt.size(); ++i)
    EXPECT_LE(dropsAt[i] - dropsAt[i - 1], dropsAt[i - 1] - dropsAt[i - 2]) << "falls ever faster";
  // By the end, the peak drops on consecutive blocks.
  EXPECT_EQ(dropsAt.back() - dropsAt[dropsAt.size() - 2], 1);
}

TEST(SpectrumStateTest, HigherLevelRaisesThePeakAtOnce) {
  CSpectrumState state;
  for (const int level : {3, 8, 5, 18}) {
    const auto bars = Bars(19, level);
    state.SetData(1, 19, 18, bars.data());
  }
  // 18 beats the peak of 9 left over from level 8, so the peak jumps to 19 and the hold restarts
  // at 20.
  EXPECT_EQ(state.Peaks()[0], 19);
  EXPECT_EQ(state.Holds()[0], 20);
}

TEST(SpectrumLayoutTest, Table) {
  struct Case {
    int width, height, bars;
    SpectrumLayout expected;
  };
  // cellWidth is width / bars, barWidth one less (but 1 when the cell is 1), firstX half the
  // leftover, and baseline height + 3. For example, 200 / 19 = 10 leaves 10, so firstX is 5.
  const std::vector<Case> cases = {
      {190, 30, 19, {10, 9, 0, 33}},
      {95, 40, 19, {5, 4, 0, 43}},
      {200, 30, 19, {10, 9, 5, 33}},  // the remainder split on both sides
      {38, 10, 19, {2, 1, 0, 13}},
      {19, 10, 19, {1, 1, 0, 13}},    // no room for gaps
      {18, 10, 19, {0, 0, 0, 13}},    // too narrow: nothing drawn, no negative width
      {0, 10, 19, {0, 0, 0, 13}},
      {100, 10, 0, {0, 0, 0, 13}},
  };
  for (const Case& c : cases) {
    const SpectrumLayout got = ComputeSpectrumLayout(c.width, c.height, c.bars);
    EXPECT_EQ(got.cellWidth, c.expected.cellWidth) << c.width;
    EXPECT_EQ(got.barWidth, c.expected.barWidth) << c.width;
    EXPECT_EQ(got.firstX, c.expected.firstX) << c.width;
    EXPECT_EQ(got.baseline, c.expected.baseline) << c.width;
  }
}

TEST(SpectrumLayoutTest, BarFadesFromTopToBottomColour) {
  EXPECT_EQ(SpectrumRowColour(0, 30), kSpectrumTopColour);
  // Row 15 of 30 must give the mix written out; a height of 0 returns the top colour.
  EXPECT_EQ(SpectrumRowColour(15, 30), RGB(193 - 94, 235 - 64, 249 - 51));
  EXPECT_EQ(SpectrumRowColour(30, 30), kSpectrumBottomColour);
  EXPECT_EQ(SpectrumRowColour(3, 0), kSpectrumTopColour);
}

TEST(SpectrumChangedRectTest, Table) {
  // A 190 x 30 element: cells of 10, bars 9 wide, baseline at row 33 (three rows below it).
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> before, after;  // (level, peak) of bars 0, 1, ...
    RECT expected;
  };
  // Bar i spans x = 10i to 10i + 9, and rows count up from 33, so a peak of 19 puts the top at 33
  // - 19 = 14. The result is clipped to the element's 30 rows. With several bars it is one box
  // around all changes, so bars 2 and 5 give x 20 to 59.
  const std::vector<Case> cases = {
      {"nothing moved", {{5, 6}}, {{5, 6}}, RECT{}},
      {"a loud bar from silence", {{0, 1}}, {{18, 19}}, RECT{0, 14, 9, 30}},
      {"a bar rises", {{5, 6}, {0, 1}}, {{5, 6}, {8, 9}}, RECT{10, 24, 19, 30}},
      {"a bar falls under its peak mark", {{5, 6}, {6, 7}}, {{5, 6}, {3, 7}}, RECT{10, 27, 19, 30}},
      {"a low bar's rows lie below the bottom edge", {{0, 1}, {0, 1}}, {{0, 1}, {3, 4}}, RECT{10, 29, 19, 30}},
      {"only a peak mark falls", {{0, 1}, {2, 11}}, {{0, 1}, {2, 10}}, RECT{10, 22, 19, 24}},
      {"only below the bottom edge", {{0, 1}, {1, 2}}, {{0, 2}, {2, 3}}, RECT{}},
      {"two bars apart", {{0, 1}, {0, 1}, {4, 5}, {0, 1}, {0, 1}, {9, 10}},
       {{0, 1}, {0, 1}, {6, 7}, {0, 1}, {0, 1}, {8, 10}}, RECT{20, 24, 59, 29}},
  };
  for (const Case& c : cases) {
    // Bars not named in a case stay at level 0 with peak 1.
    std::vector<std::uint8_t> levels0(19, 0), peaks0(19, 1), levels1(19, 0), peaks1(19, 1);
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      levels0[i] = static_cast<std::uint8_t>(c.before[i].first);
      peaks0[i] = static_cast<std::uint8_t>(c.before[i].second);
      levels1[i] = static_cast<std::uint8_t>(c.after[i].first);
      peaks1[i] = static_cast<std::uint8_t>(c.after[i].second);
    }
    EXPECT_EQ(SpectrumChangedRect(190, 30, 19, levels0, peaks0, levels1, peaks1), c.expected) << c.what;
  }
}

TEST(SpectrumSinkTest, BlocksFromAnotherThreadArriveInOrderAndBounded) {
  CSpectrumSink sink;
  int wakeUps = 0;
  std::thread engine([&] {
    for (int i = 0; i < 40; ++i) {
      const auto bars = Bars(19, i);
      // Forty pushes with no Take between them ask for a wake-up only once, on the first.
      if (sink.Push(1, 19, 18, bars.data())) ++wakeUps;
    }
  });
  engine.join();
  EXPECT_EQ(wakeUps, 1);
  const auto blocks = sink.Take();
  // Only the newest kMaxWaiting blocks are kept, in order, so the first one held carries 40 -
  // kMaxWaiting.
  ASSERT_EQ(blocks.size(), CSpectrumSink::kMaxWaiting);
  EXPECT_EQ(blocks.front().bars[0], 40 - CSpectrumSink::kMaxWaiting);
  EXPECT_EQ(blocks.back().bars[0], 39);
  EXPECT_TRUE(sink.Take().empty());
  const auto bars = Bars(19);
  // Once Take has emptied the sink, the next Push asks for a wake-up again.
  EXPECT_TRUE(sink.Push(1, 19, 18, bars.data()));
}

}  // namespace
