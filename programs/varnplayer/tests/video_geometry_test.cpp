#include "programs/varnplayer/core/VideoGeometry.h"

#include <gtest/gtest.h>

#include "engine/interface/PlayerTypes.h"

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
