#include "programs/varnplayer/core/video_geometry.h"

#include <gtest/gtest.h>

#include "engine/interface/player_types.h"

namespace {
using namespace varnplayer;

TEST(VideoGeometry, FitKeepsTheAspectAndCentres) {
  const struct {
    unsigned w, h;
    int clientW, clientH;
    VideoRect expected;
  } cases[] = {
      {352, 288, 1024, 768, {43, 0, 938, 768}},   // narrower than the screen: bars left and right
      {352, 288, 800, 600, {33, 0, 733, 600}},
      {1920, 1080, 1024, 768, {0, 96, 1024, 575}},  // wider: bars above and below
      {0, 0, 640, 480, {0, 240, 640, 0}},         // no size known: nothing divides by zero
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitVideoRect(c.w, c.h, c.clientW, c.clientH), c.expected) << c.w << "x" << c.h;
}

TEST(VideoGeometry, WholeClientUnlessKeepAspectInFullScreen) {
  EXPECT_EQ(VideoRectForClient(true, false, 352, 288, 500, 300), (VideoRect{0, 0, 500, 300}));
  EXPECT_EQ(VideoRectForClient(false, true, 352, 288, 1024, 768), (VideoRect{0, 0, 1024, 768}));
  EXPECT_EQ(VideoRectForClient(true, true, 352, 288, 1024, 768), (VideoRect{43, 0, 938, 768}));
}

TEST(VideoGeometry, SizingRule) {
  const SizeXY picture{356, 330};
  const SizeXY video{360, 336};  // 352 x 288 plus frame and menu
  const SizingRect dragged{100, 50, 820, 400};
  const struct {
    bool hasVideo;
    bool keepAspect;
    int state;
    SizingRect expected;
  } cases[] = {
      {false, true, kStatePlaying, {100, 50, 456, 380}},    // the default picture's size
      {true, false, kStatePlaying, dragged},                // free sizing
      {true, true, kStatePlaying, {100, 50, 820, 722}},     // height follows width: 720 * 336 / 360
      {true, true, kStatePaused, {100, 50, 820, 722}},
      {true, true, kStateStopped, dragged},
      {true, true, kStateNoMedia, {100, 50, 456, 380}},
  };
  for (const auto& c : cases) {
    SizingInput input{c.hasVideo, c.keepAspect, c.state, picture, video};
    EXPECT_EQ(AdjustSizingRect(dragged, input), c.expected) << c.hasVideo << c.keepAspect << c.state;
  }
}

TEST(VideoGeometry, WindowForAVideoFitsTheWorkArea) {
  const SizingRect screen{0, 0, 1280, 800};
  const SizeXY menu{0, 20};
  const struct {
    int left, top, width, height;
    SizeXY frame;
    SizingRect area;
    WindowPlacement expected;
  } cases[] = {
      {480, 270, 320, 240, menu, screen, {480, 270, 320, 240}},     // fits: stays as it is
      {480, 270, 1920, 1080, menu, screen, {0, 60, 1280, 720}},     // too wide: 1280 x 720, moved in
      {100, 100, 1080, 1920, menu, screen, {100, 0, 438, 780}},     // too tall: 780 high
      {-50, -30, 352, 288, {8, 30}, screen, {0, 0, 352, 288}},      // off the top left corner
      {900, 500, 640, 480, menu, {0, 32, 1280, 800}, {640, 300, 640, 480}},  // below a panel: moved up
      {10, 10, 0, 0, menu, screen, {10, 10, 0, 0}},                 // no size known
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitWindowToWorkArea(c.left, c.top, c.width, c.height, c.frame, c.area), c.expected)
        << c.width << "x" << c.height << " at " << c.left << "," << c.top;
}

TEST(VideoGeometry, WheelNotchIsTenSeconds) {
  const struct {
    int delta;
    WheelSeek expected;
  } cases[] = {
      {120, {true, 10}}, {240, {true, 20}}, {-120, {false, 10}}, {0, {false, 0}}, {0xFF88, {false, 10}},  // -120 as 16 bits
      {30, {true, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(SeekForWheel(c.delta), c.expected) << c.delta;
}

}  // namespace
