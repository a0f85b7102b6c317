// An emitter bursts particles from a random point when its spectrum band is loud.
#pragma once

#include <cstdint>
#include <string>

#include "visualizations/quendrix/nebula_random.h"
#include "visualizations/quendrix/particle_pool.h"
#include "visualizations/quendrix/spectrum_levels.h"

namespace quendrix {
struct EmitterSpec {
  const char* name;
  int firstBin;
  int lastBin;
  int lifetime;      // ms
  int spread;        // ms
  int burstSize;     // pixels, at most 5
  int count;
  int speed;
};

class CParticleEmitter {
 public:
  // The cooldown starts at the next random mod 37.
  CParticleEmitter(const EmitterSpec& spec, int emissionMode, std::uint32_t colour, CNebulaRandom& random);

  // One frame's emission for a frame of width x height (nothing for an empty frame).
  void Emit(int width, int height, const CSpectrumLevels& levels, CParticlePool& pool,
            CNebulaRandom& random, const TrigTables& trig);

  const std::string& Name() const { return name_; }
  int Cooldown() const { return cooldown_; }
  int Count() const { return spec_.count; }
  std::uint32_t Colour() const { return colour_; }

 private:
  std::string name_;
  EmitterSpec spec_;
  int mode_;
  std::uint32_t colour_;  // 0x00BBGGRR
  int cooldown_;
};
}  // namespace quendrix
