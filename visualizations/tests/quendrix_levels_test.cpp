// Spectrum levels, emitters and the particle pool of the Quendrix effect.
#include <gtest/gtest.h>

#include <cmath>

#include "visualizations/quendrix/particle_emitter.h"
#include "visualizations/quendrix/particle_pool.h"
#include "visualizations/quendrix/spectrum_levels.h"
#include "visualizations/tests/audio_blocks.h"
#include "visualizations/tests/frame_buffer.h"

namespace quendrix {
namespace {
using vis::testing::FrameBuffer;
using vis::testing::LoudBlock;
using vis::testing::SilentBlock;

// Each level is v·ln(v + 1), truncated, capped at 255 and stored as 8.8 fixed point. For example,
// 10 → 23 → 23 × 256 = 5888.
TEST(SpectrumLevels, CandidateIsTheLogCurveCappedAt255InEightEightFixedPoint) {
  CSpectrumLevels levels(0);  // no decay
  VisData d = SilentBlock();
  d.spectrum[0][0] = 10;   // 10 ln 11 = 23.97 -> 23
  d.spectrum[0][1] = 50;   // 50 ln 51 = 196.6 -> 196
  d.spectrum[0][2] = 60;   // 60 ln 61 = 246.6 -> 246
  d.spectrum[0][3] = 61;   // 61 ln 62 = 251.7 -> 251
  d.spectrum[0][4] = 62;   // 62 ln 63 = 256.9 -> capped
  // Channel 1 is kept apart from channel 0. Its 255 caps on its own, while its bin 0 stays 0.
  d.spectrum[1][5] = 255;
  levels.Update(d, 0);
  EXPECT_EQ(levels.Level(0, 0), 23 * 256);
  EXPECT_EQ(levels.Level(0, 1), 196 * 256);
  EXPECT_EQ(levels.Level(0, 2), 246 * 256);
  EXPECT_EQ(levels.Level(0, 3), 251 * 256);
  EXPECT_EQ(levels.Level(0, 4), 0xFF00);
  EXPECT_EQ(levels.Level(1, 5), 0xFF00);
  EXPECT_EQ(levels.Level(1, 0), 0);
  // A quieter block does not lower a level; only the decay does.
  levels.Update(SilentBlock(), 0);
  EXPECT_EQ(levels.Level(0, 1), 196 * 256);
}

TEST(SpectrumLevels, DecayFollowsElapsedTimeAndCarriesFractions) {
  // The decay rate is in level units per second. At 66000, 100 ms takes off 6600.
  CSpectrumLevels levels(66000);
  levels.Update(LoudBlock(255), 1000);  // first call sets the time base
  EXPECT_EQ(levels.Level(0, 10), 0xFF00);
  levels.Decay(1100);  // 100 ms: 6600 units
  EXPECT_EQ(levels.Level(0, 10), 0xFF00 - 6600);
  // One more millisecond takes off 66 more, to 6666 in total. The check on another channel and bin
  // shows that decay touches every level.
  levels.Decay(1101);
  EXPECT_EQ(levels.Level(1, 200), 0xFF00 - 6666);
  // 3899 ms more would take off far more than 0xFF00, so the level stops at 0.
  levels.Decay(5000);
  EXPECT_EQ(levels.Level(0, 10), 0) << "never below 0";
}

TEST(SpectrumLevels, SlowRatesCarryTheRemainderToLaterCalls) {
  // At 500 units per second, 9 ms is worth 4.5 units. Only whole units are taken off, and the half
  // waits for later calls.
  CSpectrumLevels levels(500);  // one unit every 2 ms
  levels.Update(LoudBlock(255), 0);
  for (std::uint32_t t = 1; t <= 9; ++t) levels.Decay(t);  // 1 ms steps
  EXPECT_EQ(levels.Level(0, 0), 0xFF00 - 4);
}

TEST(SpectrumLevels, RateZeroKeepsAndRateMinusOneClears) {
  // A rate of 0 leaves levels alone however long the gap. A rate of −1 empties them on the next
  // Decay.
  CSpectrumLevels keep(0), clear(-1);
  keep.Update(LoudBlock(255), 0);
  clear.Update(LoudBlock(255), 0);
  keep.Decay(100000);
  clear.Decay(1);
  EXPECT_EQ(keep.Level(0, 7), 0xFF00);
  EXPECT_EQ(clear.Level(0, 7), 0);
}

TEST(SpectrumLevels, LoudnessAndBandLevels) {
  CSpectrumLevels levels(0);
  VisData d = SilentBlock();
  for (int i = 0; i < 512; ++i) {
    d.waveform[0][i] = -128;
    d.waveform[1][i] = 64;
  }
  for (int bin = 10; bin <= 20; ++bin) {
    d.spectrum[0][bin] = 255;
    d.spectrum[1][bin] = 50;
  }
  levels.Update(d, 0);
  // Loudness follows the waveform's magnitude over 256: 128 gives 0.5 and 64 gives 0.25.
  EXPECT_DOUBLE_EQ(levels.Loudness(0), 0.5);
  EXPECT_DOUBLE_EQ(levels.Loudness(1), 0.25);
  // Band adds bins 10 through 20 (11 bins) and divides by (last − first) × 256. The left channel's
  // 255 gives 11 × 255 / 2560.
  const BandLevels band = levels.Band(10, 20);
  EXPECT_DOUBLE_EQ(band.left, 11 * 255 / (10 * 256.0));
  // The right channel's raw value of 50 enters as its level of 196, not as 50.
  EXPECT_DOUBLE_EQ(band.right, 11 * 196 / (10 * 256.0));
  EXPECT_TRUE(band.beat);
  // A band whose first and last bins are equal yields level 0 and no beat.
  const BandLevels empty = levels.Band(20, 20);
  EXPECT_EQ(empty.left, 0);
  EXPECT_FALSE(empty.beat);
}

class EmitterTest : public ::testing::Test {
 protected:
  CNebulaRandom random_{12345};
  TrigTables trig_;
  CParticlePool pool_{2000};
  CSpectrumLevels levels_{0};
  // As the tests below check, this spec covers bins 3 to 36, lifetimes of 750 to 1249, beat
  // particles of size 2, bursts of 200 and a speed of level × 600.
  EmitterSpec bass_{"Bass", 3, 36, 1000, 500, 2, 200, 600};
};

TEST_F(EmitterTest, SilenceEmitsNothing) {
  // A mode 0 emitter must add nothing while every level is 0.
  CParticleEmitter e(bass_, 0, 0x8935BF, random_);
  levels_.Update(SilentBlock(), 0);
  for (int i = 0; i < 50; ++i) e.Emit(320, 240, levels_, pool_, random_, trig_);
  EXPECT_EQ(pool_.ActiveCount(), 0);
}

TEST_F(EmitterTest, BeatsBurstOnlyWhenTheCooldownRanOut) {
  for (int mode : {0, 1}) {
    // A pool of 100000 is large enough that no burst is ever cut short by running out of
    // particles.
    CParticlePool pool(100000);
    CParticleEmitter e(bass_, mode, 0x8935BF, random_);
    levels_.Update(LoudBlock(255), 0);
    int previous = 0, bursts = 0, lastBurst = -1;
    for (int frame = 0; frame < 200; ++frame) {
      const int cooldownBefore = e.Cooldown();
      e.Emit(320, 240, levels_, pool, random_, trig_);
      const int emitted = pool.ActiveCount() - previous;
      previous = pool.ActiveCount();
      if (emitted == 0) continue;
      EXPECT_EQ(emitted, 200) << "a beat emits the full count";
      // A burst fires only on the frame that starts with a cooldown of at most 1. It then resets
      // the cooldown to 5 to 19, so bursts come 5 to 19 frames apart.
      EXPECT_LE(cooldownBefore, 1);
      EXPECT_GE(e.Cooldown(), 5);
      EXPECT_LE(e.Cooldown(), 19);
      if (lastBurst >= 0) {
        EXPECT_GE(frame - lastBurst, 5);
        EXPECT_LE(frame - lastBurst, 19);
      }
      lastBurst = frame;
      ++bursts;
      EXPECT_EQ(pool.ActiveAt(pool.ActiveCount() - 1).size, 2);
    }
    EXPECT_GT(bursts, 8) << mode;
  }
}

TEST_F(EmitterTest, WithoutABeatLoudBandsSpraySinglePixels) {
  CParticleEmitter e(bass_, 1, 0x8935BF, random_);
  VisData d = LoudBlock(255);
  // A zeroed waveform removes the beat. The emitter then sprays 200 × level × 0.2 single pixels,
  // truncated to a whole count.
  std::memset(d.waveform, 0, sizeof d.waveform);  // no beat
  levels_.Update(d, 0);
  const BandLevels band = levels_.Band(3, 36);
  const double level = (band.left + band.right) / 2;
  e.Emit(320, 240, levels_, pool_, random_, trig_);
  ASSERT_EQ(pool_.ActiveCount(), static_cast<int>(200 * level * 0.2));
  const Particle& p = pool_.ActiveAt(0);
  EXPECT_EQ(p.size, 1);
  // Colour 0x8935BF is split with its low byte as red and its high byte as blue.
  EXPECT_EQ(p.red, 0xBF);
  EXPECT_EQ(p.green, 0x35);
  EXPECT_EQ(p.blue, 0x89);
  EXPECT_GE(p.lifetime, 750);
  EXPECT_LE(p.lifetime, 1249);
  // mode 1: every particle of a burst flies at the same speed
  const double speed = static_cast<int>(level * 600);
  for (int i = 0; i < pool_.ActiveCount(); ++i) {
    const Particle& q = pool_.ActiveAt(i);
    // In mode 1 every velocity has the magnitude speed × 128, within a tolerance of speed × 2 for
    // rounding.
    EXPECT_NEAR(std::hypot(q.vx, q.vy), speed * 128, speed * 2) << i;
    // All particles of one emission start at the same x.
    EXPECT_EQ(q.x, p.x);
  }
}

TEST_F(EmitterTest, BandWithFirstNotBelowLastNeverEmits) {
  EmitterSpec odd = bass_;
  // When the first bin is equal to the last, the band is empty, so no level or beat can trigger
  // emission.
  odd.firstBin = 40;
  odd.lastBin = 40;
  CParticleEmitter e(odd, 0, 0xFFFFFF, random_);
  levels_.Update(LoudBlock(255), 0);
  for (int i = 0; i < 60; ++i) e.Emit(320, 240, levels_, pool_, random_, trig_);
  EXPECT_EQ(pool_.ActiveCount(), 0);
}

TEST_F(EmitterTest, EmptyFramesEmitNothingAndDoNotDivideByZero) {
  CParticleEmitter e(bass_, 0, 0xFFFFFF, random_);
  levels_.Update(LoudBlock(255), 0);
  for (int i = 0; i < 60; ++i) {
    // A width or height of 0 must neither emit nor divide by the zero size.
    e.Emit(0, 240, levels_, pool_, random_, trig_);
    e.Emit(320, 0, levels_, pool_, random_, trig_);
  }
  EXPECT_EQ(pool_.ActiveCount(), 0);
}

TEST_F(EmitterTest, AnEmptyPoolStopsTheEmission) {
  CParticlePool small(10);
  CParticleEmitter e(bass_, 0, 0xFFFFFF, random_);
  levels_.Update(LoudBlock(255), 0);
  for (int i = 0; i < 60; ++i) e.Emit(320, 240, levels_, small, random_, trig_);
  // A pool of 10 is filled exactly. Further requests find no free particle and are dropped.
  EXPECT_EQ(small.ActiveCount(), 10);
  EXPECT_EQ(small.FreeCount(), 0);
}

TEST(ParticlePool, PhysicsMovesDecaysAndPullsDown) {
  CParticlePool pool(4);
  CNebulaRandom random(7);
  Particle* p = pool.Activate();
  // Positions and velocities are 8.8 fixed point, so 100 × 256 means pixel 100.
  p->x = 100 * 256;
  p->y = 50 * 256;
  p->vx = 25600;  // 100 pixels per second
  p->vy = 0;
  p->lifetime = 1000;
  const ParticlePhysics still{3.5, false, 0.95};
  // The first Update only records the time, so the 0.1 s step below is measured from 1000.
  pool.Update(1000, still, random);  // sets the time base
  pool.Update(1100, still, random);  // 0.1 s
  const Particle& q = pool.ActiveAt(0);
  // 25600 per second × 0.1 s = 2560, which is 10 pixels.
  EXPECT_EQ(q.x, 100 * 256 + 2560);
  EXPECT_EQ(q.y, 50 * 256);
  // vx is damped once by the factor 0.95.
  EXPECT_EQ(q.vx, static_cast<std::int64_t>(0.95 * 25600));
  // Gravity adds 0.1 s × 3.5 × 7680 = 2688 to vy.
  EXPECT_EQ(q.vy, static_cast<std::int64_t>(0.1 * 3.5 * 7680));
  EXPECT_EQ(q.age, 100);
}

TEST(ParticlePool, ParticlesAgeByElapsedTimeAndDieAtTheirLifetime) {
  CParticlePool pool(8);
  CNebulaRandom random(7);
  for (int i = 0; i < 3; ++i) {
    Particle* p = pool.Activate();
    p->lifetime = 300 * (i + 1);
  }
  const ParticlePhysics physics;
  std::uint32_t now = 5000;
  pool.Update(now, physics, random);
  int alive[6];
  for (int step = 0; step < 6; ++step) {
    now += 160;
    pool.Update(now, physics, random);
    alive[step] = pool.ActiveCount();
  }
  // ages 160, 320, 480, 640, 800, 960 against lifetimes 300, 600, 900
  const int expected[6] = {3, 2, 2, 1, 1, 0};
  for (int step = 0; step < 6; ++step) EXPECT_EQ(alive[step], expected[step]) << step;
  // Every dead particle returns to the free list, so all 8 slots are free again.
  EXPECT_EQ(pool.FreeCount(), 8);
}

TEST(ParticlePool, DrawsFadedSquaresAndFreesThoseOutsideThePicture) {
  CParticlePool pool(4);
  FrameBuffer f(20, 20);
  Particle* a = pool.Activate();
  *a = Particle{};
  // x = 5 × 256 + 100 still falls in pixel 5, so the size-2 square covers columns 5 to 6 and rows
  // 6 to 7.
  a->x = 5 * 256 + 100;
  a->y = 6 * 256;
  a->size = 2;
  a->red = 200;
  a->green = 100;
  a->blue = 255;
  a->age = 500;
  a->lifetime = 1000;
  Particle* out = pool.Activate();
  // A particle at x = −3 lies left of the picture. Draw frees it, which leaves 2 active particles.
  out->x = -3 * 256;
  out->lifetime = 1000;
  Particle* corner = pool.Activate();
  corner->x = 19 * 256;
  corner->y = 19 * 256;
  corner->size = 5;
  corner->red = 255;
  corner->lifetime = 1000;
  pool.Draw(f.Target());
  // The fade is age × 255 / lifetime = 127. Red is then 200 × 128 / 256 = 100.
  const int fade = 500 * 255 / 1000;  // 127
  for (int y = 6; y < 8; ++y)
    for (int x = 5; x < 7; ++x) {
      EXPECT_EQ(f.Red(x, y), 200 * (255 - fade) / 256);
      EXPECT_EQ(f.Green(x, y), 100 * (255 - fade) / 256);
      EXPECT_EQ(f.Blue(x, y), 255 * (255 - fade) / 256);
    }
  EXPECT_EQ(f.LitPixels(), 4u) << "the corner particle's square is empty (right and bottom edges excluded)";
  // The corner particle stays active even though it drew nothing. Only the one outside the picture
  // is freed.
  EXPECT_EQ(pool.ActiveCount(), 2);
  EXPECT_TRUE(f.GuardsIntact());
}
}  // namespace
}  // namespace quendrix
