/*
 * Builds the plug-in object the host creates and passes each frame to a renderer. Options come
 * from the environment. Init builds a renderer with a seed and a clock. When a frame step is set,
 * the clock is a counter that grows by that step before each rendered frame, so time depends only
 * on the frame count. Otherwise the clock is the multimedia timer. Until Init has built a
 * renderer, frames return S_OK without drawing.
 */
#include "visualizations/quendrix/nebula_vis.h"

#include <cstdlib>
#include <ctime>
#include <new>

#include "platform/base/clock.h"
#include "visualizations/common/c_number.h"

namespace quendrix {
namespace {
constexpr vis::VisualizationInfo kInfo{
    "Nebula", "Tavimond Software",
    "An oscilloscope flies through space, creating nebula-like dust clouds in its wake"};

std::optional<long long> EnvironmentNumber(const char* name) {
  const char* text = std::getenv(name);
  // An unset or empty variable gives no value, so the default stands.
  if (text == nullptr || *text == '\0') return std::nullopt;
  return vis::ParseLeadingInteger(text);
}
}  // namespace

NebulaOptions NebulaOptionsFromEnvironment() {
  NebulaOptions options;
  if (auto seed = EnvironmentNumber("MORVANE_VIS_SEED")) options.seed = static_cast<std::uint32_t>(*seed);
  // Only steps from 1 to 59999 ms are taken; zero, negative or larger values keep the real timer.
  if (auto step = EnvironmentNumber("MORVANE_VIS_FRAME_MS"); step && *step > 0 && *step < 60000)
    options.frameStepMs = static_cast<std::uint32_t>(*step);
  return options;
}

CNebulaVis::CNebulaVis(NebulaOptions options) : vis::CVisualizationObject(kInfo), options_(options) {}

HRESULT CNebulaVis::Init(std::int32_t) {
  NebulaServices services;
  // Without a fixed seed, the current time in seconds seeds the random table.
  services.seed = options_.seed.value_or(static_cast<std::uint32_t>(std::time(nullptr)));
  if (options_.frameStepMs > 0)
    services.clock = [this] { return frameClockMs_; };
  else
    services.clock = [] { return static_cast<std::uint32_t>(timeGetTime()); };
  // A repeated Init drops the old renderer first. If allocation then fails, renderer_ stays null
  // and RenderFrame draws nothing.
  renderer_.reset();
  try {
    renderer_ = std::make_unique<CNebulaRenderer>(std::move(services));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return renderer_->CreateSurfaces() ? S_OK : E_FAIL;
}

HRESULT CNebulaVis::RenderFrame(const vis::PixelTarget& target, const VisData& data) {
  if (!renderer_) return S_OK;
  // The counter grows before rendering, so with a 40 ms step the first frame sees 40, the next 80.
  frameClockMs_ += options_.frameStepMs;
  renderer_->RenderFrame(target, data);
  return S_OK;
}

HRESULT CreateNebula(IVisualization** out) { return vis::CreateVisualizationObject<CNebulaVis>(out); }
}  // namespace quendrix
