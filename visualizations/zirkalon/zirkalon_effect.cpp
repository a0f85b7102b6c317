/*
 * Runs the effect one frame at a time. The first RenderFrame reads the settings, builds the scene
 * from the unseeded generator and allocates the glow table. Each frame then clears the target,
 * feeds the audio to the scene, places its points for the current frame and camera counters, and
 * draws the tube, stars and particles additively in that order. Both counters advance only after
 * drawing, so the first frame uses 0 for each.
 */
#include "visualizations/zirkalon/zirkalon_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace zirkalon {
namespace {
// Truncates toward zero. The colour formulas below stay at or above 0: 100 - 75 = 25 at least, or
// (sin + 1) times a factor.
int Component(double v) { return static_cast<int>(v); }
}  // namespace

CZirkalonEffect::CZirkalonEffect() = default;
CZirkalonEffect::~CZirkalonEffect() = default;

void CZirkalonEffect::Start() {
  settings_ = ReadZirkalonSettings(iniFile_);
  scene_ = std::make_unique<ZirkalonScene>(settings_, rand_);
  // With nothrow, a failed allocation leaves glow_ empty. The scene already exists then, so later
  // frames return E_FAIL without running Start again.
  glow_.reset(new (std::nothrow) GlowTable());
  frame_ = 0;
  camera_ = 0;
  cameraOn_ = true;
}

void CZirkalonEffect::SaveDefaults() const {
  if (!scene_ || !iniFile_) return;
  // A plug-in has no window to report in; say so on stderr when asked to.
  if (!WriteZirkalonDefaults(*iniFile_, settings_) && std::getenv("MORVANE_DEBUG") != nullptr)
    std::fprintf(stderr, "Zirkalon: cannot write settings to %s\n", iniFile_->c_str());
}

HRESULT CZirkalonEffect::RenderFrame(const vis::PixelTarget& target, const VisData& data) {
  if (!scene_) Start();
  if (!glow_) return E_FAIL;
  // An empty target returns before the counters advance.
  if (target.Empty()) return S_OK;

  const double t = static_cast<double>(frame_);
  // Everything below adds to the pixels, so the target is cleared first.
  vis::ClearTarget(target);
  // TakeAudio must come before Place, which reads the ring radii and offsets it has just shifted.
  scene_->TakeAudio(data, t);
  scene_->Place(t, static_cast<double>(camera_));
  DrawTube(target);
  DrawStars(target);
  DrawParticles(target);
  if (cameraOn_) ++camera_;
  ++frame_;
  return S_OK;
}

void CZirkalonEffect::DrawTube(const vis::PixelTarget& target) const {
  const double t = static_cast<double>(frame_);
  std::array<ScreenPoint, kRings * kRingPoints> screen;
  const auto& tube = scene_->Tube();
  std::transform(tube.begin(), tube.end(), screen.begin(), ProjectTubePoint);
  auto at = [&screen](int ring, int point) -> const ScreenPoint& {
    // Indices wrap, so point 20 is point 0 and ring 30 is ring 0. The lengthwise and diagonal
    // passes therefore also join the last ring to the first.
    return screen[((ring + kRings) % kRings) * kRingPoints + (point + kRingPoints) % kRingPoints];
  };
  auto line = [&target](const ScreenPoint& a, const ScreenPoint& b, Colour c) {
    DrawAdditiveLine(target, a.x, a.y, b.x, b.y, c);
  };

  for (int i = 0; i < kRings; ++i) {
    const Colour c{Component(100 + 75 * std::sin(i / 17.0 - t / 30.0)),
                   Component(100 + 75 * std::sin(i / 17.0 - t / 35.0)),
                   Component(100 + 75 * std::sin(i / 17.0 - t / 40.0))};
    for (int p = 0; p < kRingPoints; ++p) line(at(i, p), at(i, p + 1), c);
  }
  // This pass joins each point to the same point on the next ring. The pass after it joins point p
  // - 1 to point p on the next ring, drawing diagonals.
  for (int g = 0; g < kRings; ++g) {
    const Colour c{Component((std::sin(g / 14.0 - t / 30.0) + 1) * 60),
                   Component((std::sin(g / 14.0 - t / 28.0) + 1) * 60),
                   Component((std::sin(g / 14.0 - t / 26.0) + 1) * 60)};
    for (int p = 0; p < kRingPoints; ++p) line(at(g, p), at(g + 1, p), c);
  }
  for (int q = 0; q < kRings; ++q) {
    const Colour c{Component((std::sin(t / 40.0 + q / 15.0) + 1) * 60),
                   Component((std::sin(q / 15.0 + t / 42.0) + 1) * 60),
                   Component((std::sin(q / 15.0 + t / 44.0) + 1) * 60)};
    for (int p = 0; p < kRingPoints; ++p) line(at(q, p - 1), at(q + 1, p), c);
  }
}

void CZirkalonEffect::DrawStars(const vis::PixelTarget& target) const {
  for (const Point3& star : scene_->Stars()) {
    ScreenPoint s;
    if (!ProjectFreePoint(star, s)) continue;
    // Nearer stars (lower z) are brighter: z = -150 gives 450 and z = 100 gives 125. The clamp
    // keeps the int conversion in range, and values past 512 drop to 0.
    int b = static_cast<int>(std::clamp(255.0 - star.z * 1.3, -1.0, 1000.0));
    if (b < 0 || b > 512) b = 0;
    DrawAdditivePoint(target, s.x, s.y, Colour{b, b, b});
  }
}

void CZirkalonEffect::DrawParticles(const vis::PixelTarget& target) const {
  const double t = static_cast<double>(frame_);
  // The phases 2.0943951 and 4.1887902 offset the green and blue channels by a third and two
  // thirds of a turn.
  const Colour base{Component((std::sin(t / 60.0) + 1) * 75),
                    Component((std::sin(t / 60.0 + 2.0943951) + 1) * 75),
                    Component((std::sin(t / 60.0 + 4.1887902) + 1) * 75)};
  const auto& particles = scene_->Particles();
  for (std::size_t j = 0; j < particles.size(); ++j) {
    ScreenPoint s;
    if (!ProjectFreePoint(particles[j], s)) continue;
    const int step = static_cast<int>(j % 20);
    const Colour c{base.red + step * 7, base.green + step * 9, base.blue + step * 13};
    // Sprite size shrinks with depth like the projection does: size 15 at z = 0 gives 15 * 200 /
    // 230, about 13.
    const double size = settings_.particleSize * 200.0 / (particles[j].z + 230.0);
    DrawGlowSprite(target, *glow_, c, s.x, s.y, size);
  }
}
}  // namespace zirkalon
