/*
 * A pool of particles of fixed capacity. The storage is sized once and never resized, so pointers
 * from Activate stay valid. Each index sits on either the free list or the active list. Activate
 * takes from the end of the free list. Update moves particles and frees the expired ones. Draw
 * adds each particle's pixels and frees those off the picture or fully faded. Both lists are
 * reserved to the capacity and together hold every index, so moving indices between them never
 * reallocates.
 */
#include "visualizations/quendrix/particle_pool.h"

#include <algorithm>

#include "visualizations/common/checked_convert.h"
#include "visualizations/common/saturate.h"

namespace quendrix {
CParticlePool::CParticlePool(int capacity) : particles_(static_cast<std::size_t>(capacity)) {
  active_.reserve(particles_.size());
  free_.reserve(particles_.size());
  // Pushing in falling order puts index 0 at the back, so particles are handed out as 0, 1, 2 and
  // so on.
  for (int i = capacity - 1; i >= 0; --i) free_.push_back(i);
}

Particle* CParticlePool::Activate() {
  if (free_.empty()) return nullptr;
  const int index = free_.back();
  free_.pop_back();
  active_.push_back(index);
  Particle& p = particles_[index];
  // Resetting to defaults clears everything left over from a freed particle's earlier life.
  p = Particle{};
  return &p;
}

template <typename Keep>
void CParticlePool::KeepActiveWhere(Keep keep) {
  // std::remove_if calls the predicate once per element and keeps the survivors in order, so
  // active_ stays oldest first and each freed index is pushed only once.
  auto end = std::remove_if(active_.begin(), active_.end(), [&](int index) {
    if (keep(particles_[index])) return false;
    free_.push_back(index);
    return true;
  });
  active_.erase(end, active_.end());
}

void CParticlePool::Update(std::uint32_t now, const ParticlePhysics& physics, CNebulaRandom& random) {
  // The first call only records the time, so a large starting clock does not age every particle at
  // once.
  if (!timeBaseSet_) {
    timeBaseSet_ = true;
    lastMs_ = now;
    return;
  }
  // The unsigned difference survives the 32-bit timer wrapping: last 0xFFFFFFF0 and now 0x10 give
  // 32 ms.
  const std::int64_t elapsedMs = static_cast<std::uint32_t>(now - lastMs_);
  const double dt = elapsedMs * 0.001;
  lastMs_ = now;
  // Example: dt 0.02 with gravity 3.5 adds 537 to vy on this update.
  const std::int64_t gravityStep = vis::TruncToInt64(dt * physics.gravity * 7680.0);
  for (int index : active_) {
    Particle& p = particles_[index];
    // Position moves by the old velocity; decay and gravity apply afterwards. Decay applies once
    // per call, whatever dt is.
    p.x += vis::TruncToInt64(dt * static_cast<double>(p.vx));
    p.y += vis::TruncToInt64(dt * static_cast<double>(p.vy));
    p.vx = static_cast<std::int64_t>(physics.velocityDecay * static_cast<double>(p.vx));
    p.vy = static_cast<std::int64_t>(physics.velocityDecay * static_cast<double>(p.vy)) + gravityStep;
    if (physics.jitter) {
      p.x += random.Next() % 256 - 128;
      p.y += random.Next() % 256 - 128;
    }
    // Keep far-flung positions from growing without bound; they are off the picture.
    constexpr std::int64_t kFar = std::int64_t{1} << 40;
    p.x = std::clamp(p.x, -kFar, kFar);
    p.y = std::clamp(p.y, -kFar, kFar);
    p.vy = std::clamp(p.vy, -kFar, kFar);
    p.age += elapsedMs;
  }
  // A particle is freed once its age reaches its lifetime.
  KeepActiveWhere([](const Particle& p) { return p.age < p.lifetime; });
}

void CParticlePool::Draw(const vis::PixelTarget& t) {
  if (t.Empty()) return;
  KeepActiveWhere([&t](const Particle& p) {
    // Example: age 500 of lifetime 1000 gives fade 127 and scale 128, so a red of 200 adds 100.
    const std::int64_t fade = std::min<std::int64_t>(255, p.age * 255 / p.lifetime);
    const std::int64_t px = p.x / 256, py = p.y / 256;
    if (px < 0 || px >= t.width || py < 0 || py >= t.height || fade == 255) return false;
    const int x0 = static_cast<int>(px), y0 = static_cast<int>(py);
    // The square ends at the exclusive bound x1, so a size-1 particle covers only (x0, y0).
    const int x1 = std::min(x0 + p.size, t.width - 1), y1 = std::min(y0 + p.size, t.height - 1);
    const int scale = static_cast<int>(255 - fade);
    const int r = p.red * scale / 256, g = p.green * scale / 256, b = p.blue * scale / 256;
    for (int y = y0; y < y1; ++y) {
      std::uint8_t* pixel = t.Pixel(x0, y);
      for (int x = x0; x < x1; ++x, pixel += 4) {
        // Pixel bytes are in blue, green, red order.
        vis::AddSaturated(pixel[0], b);
        vis::AddSaturated(pixel[1], g);
        vis::AddSaturated(pixel[2], r);
      }
    }
    return true;
  });
}
}  // namespace quendrix
