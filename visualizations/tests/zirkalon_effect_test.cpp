// Zirkalon's scene rules and whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/base/profile.h"
#include "platform/base/tests/temp_folder.h"
#include "visualizations/tests/audio_blocks.h"
#include "visualizations/tests/frame_buffer.h"
#include "visualizations/zirkalon/zirkalon_effect.h"
#include "visualizations/zirkalon/zirkalon_scene.h"

namespace zirkalon {
namespace {
using vis::testing::FrameBuffer;
using vis::testing::LoudBlock;
using vis::testing::SilentBlock;

// One row of the FlyingDepth table: speed, frame and base depth go in, and the expected depth
// comes out.
struct DepthCase {
  double speed;
  double frame;
  double base;
  double expected;
};

// Forward speeds give (trunc((speed * frame + base) * 100) mod 30000 - 15000) * 0.01. Negative
// speeds take the same remainder of base * 100 - speed * frame * 100 and multiply by -0.01. For
// example, speed 3, frame 10, base 20 gives 5000, and so -100.
TEST(FlyingDepth, WrapsLikeTheCRemainderAndNeverOverflows) {
  const DepthCase cases[] = {
      {3.0, 0, 0, -150.0},      // 0 mod 30000 - 15000, times 0.01
      {3.0, 10, 20, -100.0},    // 5000
      {3.0, 100, 0, -150.0},    // 30000 wraps to 0
      {1.0, 0, -50, -200.0},    // -5000 keeps its sign
      {-2.0, 10, 100, 30.0},    // 10000 + 2000, times -0.01
      {-2.0, 0, 150, 0.0},      // 15000
      {-1.0, 0, 299.5, -149.5}, // 29950
      {1e12, 1e6, 0, -50.0},    // 1e20 overflows an int; 1e20 mod 30000 = 10000
  };
  for (const auto& c : cases)
    EXPECT_NEAR(FlyingDepth(c.speed, c.frame, c.base), c.expected, 1e-9) << c.speed << " " << c.frame;
}

// Forward remainders lie in -30000..30000, which gives -450..150. Backward ones here start from a
// positive base and stay within -150..150. Products that overflow to infinity wrap as a remainder
// of 0.
TEST(FlyingDepth, FastSettingsStayInsideTheWrapRange) {
  for (double speed : {3e9, 1e15, -7e13, 1e300, -1e300}) {
    for (double frame : {1.0, 12345.0, 1e7}) {
      const double z = FlyingDepth(speed, frame, 42.0);
      EXPECT_TRUE(std::isfinite(z));
      EXPECT_GE(z, -450.0);
      EXPECT_LE(z, 150.0);
    }
  }
}

TEST(Projection, TubeIsKeptInFrontAndFreePointsAtTheCameraAreSkipped) {
  const ScreenPoint a = ProjectTubePoint(Point3{10, -20, 0});
  EXPECT_DOUBLE_EQ(a.x, 10 * 200 / 230.0);
  EXPECT_DOUBLE_EQ(a.y, -20 * 200 / 230.0);
  // Depth -400 is raised to -225, so the divisor is 5 and x = 1 * 200 / 5.
  const ScreenPoint near = ProjectTubePoint(Point3{1, 1, -400});
  EXPECT_DOUBLE_EQ(near.x, 40.0) << "z raised to -225: divisor 5";
  ScreenPoint s;
  ASSERT_TRUE(ProjectFreePoint(Point3{3, 6, -30}, s));
  EXPECT_DOUBLE_EQ(s.x, 3.0);
  EXPECT_DOUBLE_EQ(s.y, 6.0);
  // The divisors 0 and 0.005 are not above 0.01, -300 and -1e9 give negative divisors, and NaN
  // fails the comparison, so none of these is projected. Depth -229.9 gives a divisor of 0.1 and
  // passes.
  for (double z : {-230.0, -229.995, -300.0, -1e9, std::nan("")})
    EXPECT_FALSE(ProjectFreePoint(Point3{5, 5, z}, s)) << z;
  EXPECT_TRUE(ProjectFreePoint(Point3{5, 5, -229.9}, s));
}

// The depth is truncated, divided by 10, cast toward zero, shifted by 15 and clamped to 0..29.
// 1e300 is first limited to 100 so that the cast stays defined.
TEST(RingAtDepth, MapsDepthToRingAndKeepsTheIndexInsideTheTube) {
  EXPECT_EQ(RingAtDepth(-150.0), 0);
  EXPECT_EQ(RingAtDepth(-149.0), 1);   // (int)-149 / 10 = -14
  EXPECT_EQ(RingAtDepth(0.0), 15);
  EXPECT_EQ(RingAtDepth(149.99), 29);
  EXPECT_EQ(RingAtDepth(150.0), 29);   // one past the last ring
  EXPECT_EQ(RingAtDepth(-400.0), 0);
  EXPECT_EQ(RingAtDepth(1e300), 29);
}

// Each frame, ring 0 becomes (sum of bins 5..7 / 7 + 2 * old) / 3. For a steady sum S this settles
// at S / 7, and under silence it shrinks to two thirds of itself. Ring 3 holds ring 0's value from
// three frames earlier, hence the factor (3/2)^3 = 27/8.
TEST(ZirkalonScene, SilenceShrinksEveryRingByAThirdPerFrame) {
  platform::CrtRand rand;
  ZirkalonScene scene(ZirkalonSettings{}, rand);
  for (int t = 0; t < 80; ++t) scene.TakeAudio(LoudBlock(200), t);
  const double loud = scene.RingRadiusX(0);
  EXPECT_NEAR(loud, 600.0 / 7.0, 1e-6);  // converges on (3 * 200) / 7
  double previous = loud;
  for (int t = 80; t < 90; ++t) {
    scene.TakeAudio(SilentBlock(), t);
    EXPECT_NEAR(scene.RingRadiusX(0), previous * 2.0 / 3.0, 1e-9);
    EXPECT_NEAR(scene.RingRadiusY(0), previous * 2.0 / 3.0, 1e-9);
    previous = scene.RingRadiusX(0);
  }
  // Older rings hold the values that entered in front earlier.
  EXPECT_NEAR(scene.RingRadiusX(3), previous * 27.0 / 8.0, 1e-9);
}

// With speed 0, Place returns before any camera turn, so each tube point keeps its template depth
// (r - 15) * 10 whatever the camera counter.
TEST(ZirkalonScene, CameraSpeedZeroLeavesTheTubeUnturned) {
  platform::CrtRand rand;
  ZirkalonSettings still;
  still.cameraRotationSpeed = 0;
  ZirkalonScene scene(still, rand);
  scene.TakeAudio(LoudBlock(100), 0);
  for (double c : {0.0, 50.0, 500.0}) {
    scene.Place(10, c);
    for (int r = 0; r < kRings; ++r)
      EXPECT_DOUBLE_EQ(scene.Tube()[r * kRingPoints + 7].z, (r - 15) * 10.0);
  }
}

// TurnByCamera turns about the depth axis, then the horizontal, then the vertical. Each case sets
// one quarter-circle angle to test one turn alone.
TEST(ZirkalonScene, CameraTurnsThePointsByTheThreeAngles) {
  const CameraAngles a = CameraAnglesAt(100, 1.0);
  EXPECT_DOUBLE_EQ(a.depthAxis, std::sin(100.0 / 360.0) * 6.0);
  const Point3 p = TurnByCamera(Point3{1, 0, 0}, CameraAngles{M_PI / 2, 0, 0});
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);
  const Point3 q = TurnByCamera(Point3{0, 1, 0}, CameraAngles{0, M_PI / 2, 0});
  EXPECT_NEAR(q.z, 1, 1e-12);
  const Point3 r = TurnByCamera(Point3{0, 0, 1}, CameraAngles{0, 0, M_PI / 2});
  EXPECT_NEAR(r.x, 1, 1e-12);
  EXPECT_NEAR(r.z, 0, 1e-12);
}

// Points and lines need a pixel index below width - 1, which is 0 here, so they never draw into
// this buffer. Repeated frames must still return S_OK.
TEST(ZirkalonEffect, OneByOneBufferDrawsNothingAndSucceeds) {
  CZirkalonEffect effect;
  FrameBuffer f(1, 1, false, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(effect.RenderFrame(f.Target(), LoudBlock(255)), S_OK);
  EXPECT_EQ(f.At(0, 0), 0u);
  EXPECT_TRUE(f.GuardsIntact());
}

// The camera counter advances only while cameraOn_ is set, but the frame counter advances every
// frame. The toggles come after the first frame because Start sets cameraOn_ back to true.
TEST(ZirkalonEffect, ClickFreezesTheCameraCounterButNotTheFrameCounter) {
  CZirkalonEffect effect;
  FrameBuffer f(32, 24);
  effect.RenderFrame(f.Target(), SilentBlock());
  effect.RenderFrame(f.Target(), SilentBlock());
  effect.ToggleCamera();
  effect.RenderFrame(f.Target(), SilentBlock());
  effect.RenderFrame(f.Target(), SilentBlock());
  EXPECT_EQ(effect.FrameCounter(), 4);
  EXPECT_EQ(effect.CameraCounter(), 2);
  effect.ToggleCamera();
  effect.RenderFrame(f.Target(), SilentBlock());
  EXPECT_EQ(effect.CameraCounter(), 3);
}

// The white fill must be cleared before drawing. A drawn frame lights more than 100 pixels, but,
// being additive onto black, not every pixel.
TEST(ZirkalonEffect, FramesAreClearedThenDrawn) {
  CZirkalonEffect effect;
  FrameBuffer f(160, 120, false, 0x00FFFFFF);
  EXPECT_EQ(effect.RenderFrame(f.Target(), LoudBlock(180)), S_OK);
  EXPECT_GT(f.LitPixels(), 100u);
  EXPECT_LT(f.LitPixels(), 160u * 120u);  // the white fill is gone
  EXPECT_TRUE(f.GuardsIntact());
}

// Each test gets its own temporary folder, so the INI file starts absent. Write replaces the file,
// and Read looks a key up in the [Zirkalon] section.
class ZirkalonIni : public ::testing::Test {
 protected:
  std::filesystem::path Ini() const { return temp_.path() / "vis.ini"; }
  void Write(const std::string& text) { std::ofstream(Ini()) << text; }
  std::optional<std::string> Read(const char* key) const {
    return platform::ReadProfileString(Ini(), "Zirkalon", key);
  }
  TempFolder temp_;
};

// With no file, every setting keeps its default.
TEST_F(ZirkalonIni, MissingFileGivesDefaults) {
  const ZirkalonSettings s = ReadZirkalonSettings(Ini());
  EXPECT_EQ(s.starSpeed, 3.0);
  EXPECT_EQ(s.numberOfStars, 700);
  EXPECT_EQ(s.particleSpeed, -2.0);
  EXPECT_EQ(s.particleSize, 15.0);
  EXPECT_EQ(s.numberOfParticles, 40);
  EXPECT_EQ(s.cameraRotationSpeed, 1.0);
}

// A leading number is read and trailing text dropped. Counts are capped at their maxima. Negative
// values, words and inf all end up 0.
TEST_F(ZirkalonIni, LimitsApplyAndNonNumbersReadAsZero) {
  Write("[Zirkalon]\nStar_Speed= 2.5e1xyz\nNumber_of_Stars(max_1000)=5000\nParticle_Speed=fast\n"
        "Particle_Size=-4\nNumber_of_Particles(max_100)=-3\nCamera_Rotation_Speed=inf\n");
  const ZirkalonSettings s = ReadZirkalonSettings(Ini());
  EXPECT_EQ(s.starSpeed, 25.0);
  EXPECT_EQ(s.numberOfStars, 1000);
  EXPECT_EQ(s.particleSpeed, 0.0);
  EXPECT_EQ(s.particleSize, 0.0);
  EXPECT_EQ(s.numberOfParticles, 0);
  EXPECT_EQ(s.cameraRotationSpeed, 0.0);
}

// The effect reads the settings on its first frame and sizes its star list from the limited count:
// 5000 is capped to 1000 and -3 becomes 0.
TEST_F(ZirkalonIni, StarCountFollowsTheLimitedSetting) {
  for (auto [text, stars] : {std::pair{"5000", 1000u}, {"-3", 0u}, {"12", 12u}}) {
    Write(std::string("[Zirkalon]\nNumber_of_Stars(max_1000)=") + text + "\n");
    CZirkalonEffect effect;
    effect.SetConfigFile(Ini());
    FrameBuffer f(16, 16);
    effect.RenderFrame(f.Target(), SilentBlock());
    EXPECT_EQ(effect.Scene()->Stars().size(), stars) << text;
  }
}

// A key already in the file keeps its text. The inner block destroys the effect before the file is
// read back.
TEST_F(ZirkalonIni, FirstRunWritesEveryDefaultAndKeepsChangedKeys) {
  Write("[Zirkalon]\nStar_Speed=7.5\n");
  {
    CZirkalonEffect effect;
    effect.SetConfigFile(Ini());
    FrameBuffer f(16, 16);
    effect.RenderFrame(f.Target(), SilentBlock());
    effect.SaveDefaults();
  }
  EXPECT_EQ(Read("Star_Speed"), "7.5");
  EXPECT_EQ(Read("Number_of_Stars(max_1000)"), "700");
  EXPECT_EQ(Read("Particle_Speed"), "-2.0");
  EXPECT_EQ(Read("Particle_Size"), "15.0");
  EXPECT_EQ(Read("Number_of_Particles(max_100)"), "40");
  EXPECT_EQ(Read("Camera_Rotation_Speed"), "1.0");
}

// SaveDefaults returns at once while no scene exists, so without a rendered frame the file is
// never created.
TEST_F(ZirkalonIni, NothingIsWrittenBeforeTheSettingsWereRead) {
  CZirkalonEffect effect;
  effect.SetConfigFile(Ini());
  effect.SaveDefaults();
  EXPECT_FALSE(std::filesystem::exists(Ini()));
}
}  // namespace
}  // namespace zirkalon
