// A fixed pool of particles, each on the free list or the active list, moved by simple
// physics and drawn as fading squares.
#pragma once

#include <cstdint>
#include <vector>

#include "visualizations/common/pixel_target.h"
#include "visualizations/quendrix/nebula_random.h"

namespace quendrix {
struct Particle {
  std::int64_t x = 0, y = 0;    // pixels x 256
  std::int64_t vx = 0, vy = 0;  // pixels x 256 per second
  int size = 1;                 // pixels
  std::uint8_t red = 0, green = 0, blue = 0;
  std::int64_t age = 0;         // milliseconds
  std::int64_t lifetime = 1;    // milliseconds
};

struct ParticlePhysics {
  double gravity = 3.5;
  bool jitter = true;
  double velocityDecay = 0.95;
};

class CParticlePool {
 public:
  explicit CParticlePool(int capacity);

  // Takes a free particle onto the active list; null when none is free.
  Particle* Activate();

  // Moves every active particle by the time since the last call (the first call only sets
  // the time base) and frees those that reached their lifetime.
  void Update(std::uint32_t nowMs, const ParticlePhysics& physics, CNebulaRandom& random);

  // Adds each particle's square, faded by its age; frees those that left the picture.
  void Draw(const vis::PixelTarget& target);

  int ActiveCount() const { return static_cast<int>(active_.size()); }
  int FreeCount() const { return static_cast<int>(free_.size()); }
  const Particle& ActiveAt(int i) const { return particles_[active_[i]]; }
  Particle& ActiveAt(int i) { return particles_[active_[i]]; }

 private:
  template <typename Keep>
  void KeepActiveWhere(Keep keep);

  std::vector<Particle> particles_;
  std::vector<int> active_;  // oldest first
  std::vector<int> free_;
  bool timeBaseSet_ = false;
  std::uint32_t lastMs_ = 0;
};
}  // namespace quendrix
