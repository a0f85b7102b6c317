// The Quendrix effect: scenes of emitters, a feedback background, particles and the trace.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "visualizations/common/pixel_target.h"
#include "visualizations/common/vis_interface.h"
#include "visualizations/quendrix/nebula_random.h"
#include "visualizations/quendrix/particle_emitter.h"
#include "visualizations/quendrix/particle_pool.h"
#include "visualizations/quendrix/scope.h"
#include "visualizations/quendrix/spectrum_levels.h"
#include "visualizations/quendrix/surface.h"
#include "visualizations/quendrix/warp_map.h"

namespace quendrix {
// Milliseconds of the multimedia timer; replaceable for tests and reproducible runs.
using MillisecondClock = std::function<std::uint32_t()>;

struct NebulaServices {
  MillisecondClock clock;
  std::uint32_t seed = 1;  // seeds the random table
};

struct Palette {
  std::uint32_t bass, midRange, treble, trace;  // 0x00BBGGRR
};
inline constexpr Palette kPalettes[5] = {
    {0x8935BF, 0xAA7CD5, 0xFFFFFF, 0xDC80FF}, {0x308DED, 0x0F80FF, 0x05C9DF, 0x80FFFF},
    {0x6DD4A9, 0xE2B100, 0x2F9247, 0xFFFF80}, {0x8937D5, 0x8C82F0, 0xD4D1FB, 0xDCF0FF},
    {0xBC7E5B, 0xEBCDAD, 0xF0E4AE, 0xFFE6BE}};

class CNebulaRenderer {
 public:
  static constexpr int kSceneFrames = 200;
  static constexpr int kPoolSize = 2000;

  explicit CNebulaRenderer(NebulaServices services);

  // Makes the frame and work surfaces and the levels; false leaves the renderer not ready.
  bool CreateSurfaces();
  bool Ready() const { return ready_; }

  // One frame: scene and levels, emission, then feedback, particles and trace. Empty
  // frames are skipped entirely.
  void RenderFrame(const vis::PixelTarget& target, const VisData& data);

  // Parts of a frame, in the order RenderFrame runs them.
  void Update(const VisData& data);
  void Draw(const vis::PixelTarget& target, const VisData& data);
  void NewScene();

  int SceneCounter() const { return sceneCounter_; }
  int PaletteIndex() const { return palette_; }
  int EmissionMode() const { return emissionMode_; }
  WarpType Warp() const { return warp_.Type(); }
  int Fade() const { return fade_; }
  const std::vector<CParticleEmitter>& Emitters() const { return emitters_; }
  const CParticlePool& Pool() const { return pool_; }
  CParticlePool& Pool() { return pool_; }
  const CScope& Scope() const { return scope_; }
  const CWarpMap& WarpMap() const { return warp_; }
  const CSurface& WorkSurface() const { return work_; }
  const CSpectrumLevels* Levels() const { return levels_.get(); }
  CNebulaRandom& Random() { return random_; }
  int LastWidth() const { return width_; }
  int LastHeight() const { return height_; }

 private:
  std::uint32_t Now() const { return services_.clock ? services_.clock() : 0; }

  NebulaServices services_;
  CNebulaRandom random_;
  TrigTables trig_;
  CSurface frame_{"QuendrixA", CSurface::Kind::External};
  CSurface work_{"QuendrixB", CSurface::Kind::Own};
  std::unique_ptr<CSpectrumLevels> levels_;
  CParticlePool pool_{kPoolSize};
  std::vector<CParticleEmitter> emitters_;
  CWarpMap warp_;
  CScope scope_;
  ParticlePhysics physics_;
  bool ready_ = false;
  int width_ = 100;
  int height_ = 100;
  int sceneCounter_ = 0;
  int palette_ = 0;
  int emissionMode_ = 0;
  int fade_ = 20;
  std::uint32_t traceColour_ = 0;
};
}  // namespace quendrix
