#include <gtest/gtest.h>

#include "programs/varnripper/core/slider_model.h"

namespace varnripper {
namespace {

TEST(SliderRuler, PiecesKeepTheEndsAndRepeatTheMiddle) {
  struct Case {
    int ruler, image, edge;
    std::vector<RulerPiece> pieces;
  } cases[] = {
      // L = 136, M = 16: n = 8, r = 8.
      {140, 20, 2, {{0, 18, 0}, {2, 16, 18}, {2, 16, 34}, {2, 16, 50}, {2, 16, 66}, {2, 16, 82}, {2, 16, 98},
                    {2, 16, 114}, {10, 10, 130}}},
      // The ruler equals the image: its start, then its last edge.
      {20, 20, 2, {{0, 18, 0}, {18, 2, 18}}},
      // Shorter than the image: the start cut to the ruler, the end where it belongs.
      {10, 20, 2, {{0, 10, 0}, {12, 8, 2}}},
  };
  for (const Case& c : cases) {
    const auto pieces = RulerPieces(c.ruler, c.image, c.edge);
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.ruler;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].source, c.pieces[i].source) << c.ruler << " piece " << i;
      EXPECT_EQ(pieces[i].length, c.pieces[i].length) << c.ruler << " piece " << i;
      EXPECT_EQ(pieces[i].destination, c.pieces[i].destination) << c.ruler << " piece " << i;
    }
    // Every pixel of the ruler is covered and nothing is written past it.
    const auto& last = pieces.back();
    EXPECT_EQ(last.destination + last.length, c.ruler);
  }
}

class Slider : public ::testing::Test {
 protected:
  void SetUp() override {
    model.SetGeometry({140, 40}, {20, 8}, {11, 20});  // travel = 138 - 11 = 127
    model.OnChange = [this] { ++changes; };
  }
  TSliderModel model;
  int changes = 0;
};

TEST_F(Slider, HorizontalLayout) {
  const SliderLayout& l = model.Layout();
  EXPECT_EQ(l.rulerX, 1);
  EXPECT_EQ(l.ruler.width, 138);
  EXPECT_EQ(l.thumbY, 8 + 1 - 20 + 1);
  EXPECT_EQ(l.pointsTop, 10);
  EXPECT_EQ(l.pointsBottom, 39);
  EXPECT_EQ(l.travel, 127);
}

TEST_F(Slider, PositionsAndValuesBothWays) {
  struct Case {
    int value, position;
  } cases[] = {{0, 1}, {100, 128}, {50, 65}, {37, 48}};
  for (const Case& c : cases) {
    EXPECT_EQ(model.PositionOfValue(c.value), c.position) << c.value;
    EXPECT_EQ(model.ValueAtPosition(c.position), c.value) << c.position;
  }
}

TEST_F(Slider, VerticalPositionsCountFromTheBottom) {
  model.SetOrientation(TSliderOrientation::soVertical);
  model.SetGeometry({40, 140}, {8, 20}, {20, 11});
  EXPECT_EQ(model.Layout().travel, 127);
  EXPECT_EQ(model.PositionOfValue(0), 140 - 1 - 11);
  EXPECT_EQ(model.PositionOfValue(100), 140 - 127 - 1 - 11);
  EXPECT_EQ(model.ValueAtPosition(model.PositionOfValue(37)), 37);
  // The ruler is narrower than the thumb: it is centred under it.
  EXPECT_EQ(model.Layout().rulerX, (20 - 8) / 2 + 1);
  EXPECT_EQ(model.Layout().pointsLeft, 22);
}

TEST_F(Slider, ValueIsClampedAndChangesOnce) {
  model.SetValue(50);
  changes = 0;
  model.SetValue(150);
  EXPECT_EQ(model.Value(), 100);
  EXPECT_EQ(changes, 1);
  model.SetValue(100);
  EXPECT_EQ(changes, 1);
}

TEST_F(Slider, WithoutSmoothADragSnapsToTheIncrement) {
  model.Options().smooth = false;
  model.BeginSeeking();
  const int at = model.DragTo(model.PositionOfValue(37));
  EXPECT_EQ(model.Value(), 30);
  EXPECT_EQ(at, model.PositionOfValue(30));
  EXPECT_EQ(model.DragTo(-50), 1);
  EXPECT_EQ(model.Value(), 0);
}

TEST_F(Slider, ProgramSetsAreIgnoredWhileDragging) {
  model.BeginSeeking();
  model.DragTo(model.PositionOfValue(40));
  model.SetValue(90);
  EXPECT_EQ(model.Value(), 40);
  model.EndSeeking();
  model.SetValue(90);
  EXPECT_EQ(model.Value(), 90);
}

TEST_F(Slider, RangeGuards) {
  model.SetMaxValue(5);  // not above MinValue + Increment
  EXPECT_EQ(model.MaxValue(), 100);
  model.SetMaxValue(11);
  EXPECT_EQ(model.MaxValue(), 11);
  model.SetMinValue(1);  // not below MaxValue - Increment
  EXPECT_EQ(model.MinValue(), 0);
  model.SetIncrement(0);
  EXPECT_EQ(model.Increment(), 10);
  EXPECT_FALSE(model.SetEdgeSize(10));  // twice must stay below the image's 20
  EXPECT_TRUE(model.SetEdgeSize(9));
}

TEST_F(Slider, StepsGoByIncrement) {
  model.SetValue(37);
  model.StepUp();
  EXPECT_EQ(model.Value(), 40);
  model.StepDown();
  EXPECT_EQ(model.Value(), 30);
}

TEST_F(Slider, TicksLieAtLeastThreePixelsApartAndEndLong) {
  model.SetMaxValue(1000);  // 127 px for 1000: step 10 is 1.27 px, 30 is 3.8 px
  const auto ticks = model.Ticks();
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_EQ(ticks[1].value - ticks[0].value, 30);
  EXPECT_TRUE(ticks.front().isLong);
  EXPECT_EQ(ticks.front().position, 1 + 11 / 2);
  for (std::size_t i = 1; i + 1 < ticks.size(); ++i) EXPECT_FALSE(ticks[i].isLong);
}

TEST_F(Slider, NoTravelMeansTheMinimumAndNoTicks) {
  for (int width : {13, 12, 5, 0}) {  // travel 0, -1, -8, negative ruler
    model.SetGeometry({width, 40}, {20, 8}, {11, 20});
    EXPECT_TRUE(model.Ticks().empty()) << width;
    EXPECT_EQ(model.ValueAtPosition(3), 0) << width;
    EXPECT_EQ(model.PositionOfValue(80), 1) << width;
  }
  model.SetGeometry({15, 40}, {20, 8}, {11, 20});  // travel 2: the step search ends at the range
  EXPECT_EQ(model.Ticks().size(), 2u);
}

}  // namespace
}  // namespace varnripper
