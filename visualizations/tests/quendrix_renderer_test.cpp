// The Quendrix renderer frame by frame, with a fixed seed and a test clock.
#include <gtest/gtest.h>

#include <vector>

#include "visualizations/quendrix/nebula_renderer.h"
#include "visualizations/tests/audio_blocks.h"
#include "visualizations/tests/frame_buffer.h"

namespace quendrix {
namespace {
using vis::testing::FrameBuffer;
using vis::testing::LoudBlock;
using vis::testing::SilentBlock;

// The injected clock reads now_, so a test moves the renderer's time just by changing that field.
class RendererTest : public ::testing::Test {
 protected:
  CNebulaRenderer Make(std::uint32_t seed = 99) {
    return CNebulaRenderer(NebulaServices{[this] { return now_; }, seed});
  }
  std::uint32_t now_ = 1000;
};

TEST_F(RendererTest, NotReadyBeforeItsSurfacesExistAndThenDrawsNothing) {
  CNebulaRenderer r = Make();
  FrameBuffer f(32, 32, false, 0x00404040);
  // Before CreateSurfaces, RenderFrame leaves the pixels and the scene counter untouched.
  r.RenderFrame(f.Target(), LoudBlock(255));
  EXPECT_EQ(f.At(10, 10), 0x404040u);
  EXPECT_EQ(r.SceneCounter(), 0);
  ASSERT_TRUE(r.CreateSurfaces());
  // The work surface starts 64 wide and is resized to the frame's 32 on the first real render.
  EXPECT_EQ(r.WorkSurface().Width(), 64);
  r.RenderFrame(f.Target(), LoudBlock(255));
  EXPECT_EQ(r.SceneCounter(), 1);
  EXPECT_EQ(r.WorkSurface().Width(), 32) << "the work surface follows the frame";
}

TEST_F(RendererTest, SceneDrawsItsChoicesFromTheRandomTable) {
  // The replay follows the constructor's draws in order: palette, two values not checked here,
  // warp, mode, then the bass cooldown.
  CNebulaRandom replay(99);
  CNebulaRenderer r = Make(99);
  EXPECT_EQ(r.PaletteIndex(), replay.Next() % 5);
  replay.Next();
  replay.Next();
  const WarpType warps[4] = {WarpType::Expand, WarpType::Shrink, WarpType::Rise, WarpType::SpinExpand};
  EXPECT_EQ(r.Warp(), warps[replay.Next() % 4]);
  EXPECT_EQ(r.Fade(), FadeForWarp(r.Warp()));
  EXPECT_EQ(r.EmissionMode(), replay.Next() % 2);
  ASSERT_EQ(r.Emitters().size(), 3u);
  EXPECT_EQ(r.Emitters()[0].Name(), "Bass");
  EXPECT_EQ(r.Emitters()[1].Name(), "MidRange");
  EXPECT_EQ(r.Emitters()[2].Name(), "Treble");
  EXPECT_EQ(r.Emitters()[0].Cooldown(), replay.Next() % 37);
  // The count depends on the mode: in mode 0 bass gets 200 and treble 40, and in mode 1 each gets
  // 100.
  EXPECT_EQ(r.Emitters()[0].Count(), r.EmissionMode() == 0 ? 200 : 100);
  EXPECT_EQ(r.Emitters()[2].Count(), r.EmissionMode() == 0 ? 40 : 100);
  EXPECT_EQ(r.Emitters()[1].Colour(), kPalettes[r.PaletteIndex()].midRange);
}

TEST_F(RendererTest, TheTwoHundredthFrameStartsANewScene) {
  CNebulaRenderer r = Make();
  ASSERT_TRUE(r.CreateSurfaces());
  FrameBuffer f(40, 30);
  for (int frame = 1; frame <= 199; ++frame) {
    r.RenderFrame(f.Target(), SilentBlock());
    now_ += 16;
  }
  EXPECT_EQ(r.SceneCounter(), 199);
  ASSERT_TRUE(r.WarpMap().Exists());
  const int indexBefore = r.Random().Index();
  // Update alone carries frame 200, which resets the scene counter and draws the new scene.
  r.Update(SilentBlock());  // frame 200
  EXPECT_EQ(r.SceneCounter(), 0);
  EXPECT_FALSE(r.WarpMap().Exists()) << "the new scene drops the map";
  // 5 + 3 + 6 = 14 draws in total, as the message lists.
  EXPECT_EQ(r.Random().Index(), indexBefore + 5 + 3 + 6) << "five scene choices, three cooldowns, two per emitter burst point";
}

TEST_F(RendererTest, EverySceneLastsTwoHundredFrames) {
  CNebulaRenderer r = Make();
  ASSERT_TRUE(r.CreateSurfaces());
  FrameBuffer f(24, 16);
  std::vector<int> sceneFrames;
  for (int frame = 1; frame <= 800; ++frame, now_ += 16) {
    // Update and Draw are called apart, so the map is checked after the scene change but before
    // Draw rebuilds it.
    r.Update(SilentBlock());
    // A new scene drops the warp map, which this frame's drawing then rebuilds.
    if (frame > 1 && !r.WarpMap().Exists()) sceneFrames.push_back(frame);
    r.Draw(f.Target(), SilentBlock());
  }
  EXPECT_EQ(sceneFrames, (std::vector<int>{200, 400, 600, 800}));
}

TEST_F(RendererTest, SilenceEmitsNoParticles) {
  CNebulaRenderer r = Make();
  ASSERT_TRUE(r.CreateSurfaces());
  FrameBuffer f(80, 60);
  for (int i = 0; i < 50; ++i, now_ += 20) r.RenderFrame(f.Target(), SilentBlock());
  EXPECT_EQ(r.Pool().ActiveCount(), 0);
}

TEST_F(RendererTest, LoudMusicEmitsAndParticlesDieWithinTheirLifetime) {
  CNebulaRenderer r = Make();
  ASSERT_TRUE(r.CreateSurfaces());
  FrameBuffer f(160, 120);
  int most = 0;
  for (int i = 0; i < 60; ++i, now_ += 20) {
    r.RenderFrame(f.Target(), LoudBlock(255));
    most = std::max(most, r.Pool().ActiveCount());
  }
  EXPECT_GT(most, 100);
  // Quiet from here on: the levels fall below the emission threshold within 400 ms, and
  // 1249 ms later every particle is gone, whatever its lifetime.
  for (int i = 0; i < 20; ++i, now_ += 20) r.RenderFrame(f.Target(), SilentBlock());
  // 400 ms after the music stops, particles with long lifetimes are still alive.
  EXPECT_GT(r.Pool().ActiveCount(), 0);
  for (int i = 0; i < 85; ++i, now_ += 20) r.RenderFrame(f.Target(), SilentBlock());
  EXPECT_EQ(r.Pool().ActiveCount(), 0);
}

TEST_F(RendererTest, EmptyFramesAreSkippedAndLeaveTheLastSize) {
  CNebulaRenderer r = Make();
  ASSERT_TRUE(r.CreateSurfaces());
  FrameBuffer f(50, 40);
  r.RenderFrame(f.Target(), LoudBlock(255));
  std::uint32_t pixel = 0;
  // A target with zero width or zero height is skipped. The last size and the scene counter stay
  // as they were.
  r.RenderFrame(vis::MakePixelTarget(&pixel, 0, 40, 0), LoudBlock(255));
  r.RenderFrame(vis::MakePixelTarget(&pixel, 50, 0, 200), LoudBlock(255));
  EXPECT_EQ(r.LastWidth(), 50);
  EXPECT_EQ(r.LastHeight(), 40);
  EXPECT_EQ(r.SceneCounter(), 1);
  r.RenderFrame(f.Target(), LoudBlock(255));
  EXPECT_EQ(r.SceneCounter(), 2);
}

TEST_F(RendererTest, SameSeedAndClockGiveTheSameFrames) {
  CNebulaRenderer a = Make(5), b = Make(5);
  ASSERT_TRUE(a.CreateSurfaces());
  ASSERT_TRUE(b.CreateSurfaces());
  // The frames are compared through TopDown(), so the two buffers must show the same picture even
  // though the second is built with its flag set.
  FrameBuffer fa(96, 72), fb(96, 72, true);
  for (int i = 0; i < 120; ++i, now_ += 17) {
    const VisData d = i % 10 < 5 ? LoudBlock(200) : vis::testing::SineBlock(4, 100);
    a.RenderFrame(fa.Target(), d);
    b.RenderFrame(fb.Target(), d);
  }
  EXPECT_EQ(fa.TopDown(), fb.TopDown());
  EXPECT_GT(fa.LitPixels(), 200u);
}

TEST_F(RendererTest, ClockThatJumpsFarAheadOrBackDoesNotBreakTheParticles) {
  CNebulaRenderer r = Make();
  ASSERT_TRUE(r.CreateSurfaces());
  FrameBuffer f(64, 48);
  for (int i = 0; i < 30; ++i, now_ += 16) r.RenderFrame(f.Target(), LoudBlock(255));
  // The clock leaps almost 2^31 ms ahead and then steps 5 ms back. Elapsed-time arithmetic must
  // still keep the pool within its size and the frame within its guards.
  now_ += 0x7FFFFFF0u;
  r.RenderFrame(f.Target(), LoudBlock(255));
  now_ -= 5;
  r.RenderFrame(f.Target(), LoudBlock(255));
  EXPECT_TRUE(f.GuardsIntact());
  EXPECT_LE(r.Pool().ActiveCount(), CNebulaRenderer::kPoolSize);
}
}  // namespace
}  // namespace quendrix
