/*
 * Runs the particle effect one frame at a time. Update moves the scene counter, spectrum levels
 * and emitters on. Draw applies the feedback pass to the target, then draws particles and the
 * scope trace over it. NewScene draws palette, scope targets, warp type, fade and emission mode
 * from the shared random table, so the order of its calls decides every later value.
 */
#include "visualizations/quendrix/nebula_renderer.h"

#include <new>

#include "visualizations/quendrix/feedback.h"

namespace quendrix {
namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr int kSpectrumDecayRate = 66000;
constexpr WarpType kSceneWarps[4] = {WarpType::Expand, WarpType::Shrink, WarpType::Rise, WarpType::SpinExpand};

EmitterSpec BassSpec(int mode) { return {"Bass", 3, 36, 1000, 500, 2, mode == 0 ? 200 : 100, 600}; }
EmitterSpec MidRangeSpec() { return {"MidRange", 23, 53, 1000, 500, 2, 100, 400}; }
EmitterSpec TrebleSpec(int mode) { return {"Treble", 53, 227, 1000, 500, 1, mode == 0 ? 40 : 100, 200}; }
}  // namespace

CNebulaRenderer::CNebulaRenderer(NebulaServices services)
    : services_(std::move(services)), random_(services_.seed) {
  NewScene();
}

bool CNebulaRenderer::CreateSurfaces() {
  const bool frameMade = frame_.Create(64, 64);
  const bool workMade = work_.Create(64, 64);
  levels_.reset(new (std::nothrow) CSpectrumLevels(kSpectrumDecayRate));
  // Rendering stays disabled unless both surfaces and the levels object were made.
  ready_ = frameMade && workMade && levels_ != nullptr;
  return ready_;
}

void CNebulaRenderer::NewScene() {
  emitters_.clear();
  palette_ = random_.Next() % 5;
  const double angle = random_.Next() / 32767.0 * kTwoPi;
  const double size = (random_.Next() / 32767.0 + 1.0) / 2.0;
  scope_.SetTargets(angle, size);
  warp_.SetType(kSceneWarps[random_.Next() % 4]);
  warp_.Drop();
  fade_ = FadeForWarp(warp_.Type());
  emissionMode_ = random_.Next() % 2;
  const Palette& p = kPalettes[palette_];
  emitters_.emplace_back(BassSpec(emissionMode_), emissionMode_, p.bass, random_);
  emitters_.emplace_back(MidRangeSpec(), emissionMode_, p.midRange, random_);
  emitters_.emplace_back(TrebleSpec(emissionMode_), emissionMode_, p.treble, random_);
  traceColour_ = p.trace;
}

void CNebulaRenderer::RenderFrame(const vis::PixelTarget& target, const VisData& data) {
  if (!ready_ || target.Empty()) return;
  Update(data);
  Draw(target, data);
}

void CNebulaRenderer::Update(const VisData& data) {
  if (!ready_) return;
  // A new scene every kSceneFrames frames, the first scene's frames counted the same way.
  if (sceneCounter_ == kSceneFrames - 1) {
    NewScene();
    sceneCounter_ = 0;
  } else {
    ++sceneCounter_;
  }
  levels_->Update(data, Now());
  // width_ and height_ are the last values Draw stored, since Update runs before Draw in
  // RenderFrame.
  for (CParticleEmitter& emitter : emitters_) emitter.Emit(width_, height_, *levels_, pool_, random_, trig_);
}

void CNebulaRenderer::Draw(const vis::PixelTarget& target, const VisData& data) {
  if (!ready_ || target.Empty()) return;
  frame_.Attach(target);
  // The work surface is made again whenever the target's size differs from what it was last asked
  // for, while the frame just wraps the target.
  if (work_.RequestedWidth() != target.width || work_.RequestedHeight() != target.height)
    work_.Create(target.width, target.height);
  width_ = target.width;
  height_ = target.height;
  ApplyFeedback(frame_, work_, fade_, warp_, random_);
  pool_.Update(Now(), physics_, random_);
  pool_.Draw(target);
  scope_.Draw(target, data, traceColour_);
}
}  // namespace quendrix
