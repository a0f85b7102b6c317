/*
 * Turns a spectrum band's smoothed level into new particles each frame. The constructor caps the
 * burst size at 5 and starts a random cooldown. Each Emit ticks the cooldown down, picks a burst
 * point and reads the band. A loud band on a beat fires a full burst of large particles, but only
 * once the cooldown has run out. A loud band without a beat sends a smaller stream of one-pixel
 * particles scaled by the level.
 */
#include "visualizations/quendrix/particle_emitter.h"

#include <algorithm>

namespace quendrix {
CParticleEmitter::CParticleEmitter(const EmitterSpec& spec, int emissionMode, std::uint32_t colour,
                                   CNebulaRandom& random)
    : name_(spec.name), spec_(spec), mode_(emissionMode), colour_(colour), cooldown_(random.Next() % 37) {
  spec_.burstSize = std::min(spec_.burstSize, 5);
}

void CParticleEmitter::Emit(int width, int height, const CSpectrumLevels& levels, CParticlePool& pool,
                            CNebulaRandom& random, const TrigTables& trig) {
  if (cooldown_ > 0) --cooldown_;
  if (width <= 0 || height <= 0) return;
  // The burst point is drawn before the level test, so the random sequence advances every frame
  // whatever the sound. Positions are pixels times 256.
  const std::int64_t burstX = std::int64_t{random.Next() % width} * 256;
  const std::int64_t burstY = std::int64_t{random.Next() % height} * 256;
  const BandLevels band = levels.Band(spec_.firstBin, spec_.lastBin);
  const double level = (band.left + band.right) / 2.0;
  // Example: band levels 0.8 and 0.6 average to 0.7, which passes.
  if (level < 0.6) return;

  int size = 1;
  int count = 0;
  if (band.beat) {
    // A beat during the cooldown emits nothing, not even the stream.
    if (cooldown_ > 0) return;
    size = spec_.burstSize;
    cooldown_ = random.Next() % 15 + 5;
    count = spec_.count;
  } else {
    // Example: count 100 at level 0.7 gives 14 particles.
    count = static_cast<int>(spec_.count * level * 0.2);
  }
  if (mode_ == 0) random.Skip(4);

  for (int i = 0; i < count; ++i) {
    Particle* p = pool.Activate();
    if (p == nullptr) break;
    p->x = burstX;
    p->y = burstY;
    int k = 0;
    int speed = 0;
    if (mode_ == 0) {
      // Masking to 0..2047 keeps k a valid index into the trig tables. In mode 0 the speed is a
      // random part of spec_.speed, so that speed must not be zero.
      k = random.Next() & 2047;
      speed = static_cast<int>(level * (random.Next() % spec_.speed));
    } else {
      k = random.Next() & 2047;
      speed = static_cast<int>(level * spec_.speed);
    }
    p->vx = std::int64_t{speed} * trig.sine[k];
    p->vy = std::int64_t{speed} * trig.cosine[k];
    p->size = size;
    p->red = static_cast<std::uint8_t>(colour_ & 0xFF);
    p->green = static_cast<std::uint8_t>((colour_ >> 8) & 0xFF);
    p->blue = static_cast<std::uint8_t>((colour_ >> 16) & 0xFF);
    const int spread = std::max(spec_.spread, 1);
    // Example: lifetime 1000 and spread 200 give 1000 plus (Rand() % 200 - 100). A spread of 0
    // adds nothing, and the result is never below 1.
    p->lifetime = std::max(1, spec_.lifetime + (random.Rand() % spread - spec_.spread / 2));
  }
}
}  // namespace quendrix
