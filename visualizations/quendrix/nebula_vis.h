// The QuendrixPlugin object.
#pragma once

#include <memory>
#include <optional>

#include "visualizations/common/visualization_object.h"
#include "visualizations/quendrix/nebula_renderer.h"

namespace quendrix {
// How a new object gets its clock and seed. By default the multimedia timer and the
// current time; a fixed seed and a clock that advances a fixed step per rendered frame
// let a host reproduce frames exactly.
struct NebulaOptions {
  std::optional<std::uint32_t> seed;
  std::uint32_t frameStepMs = 0;  // 0: the real timer
};

// MORVANE_VIS_SEED fixes the seed; MORVANE_VIS_FRAME_MS sets the per-frame clock step.
NebulaOptions NebulaOptionsFromEnvironment();

class CNebulaVis final : public vis::CVisualizationObject {
 public:
  explicit CNebulaVis(NebulaOptions options = NebulaOptionsFromEnvironment());

  HRESULT Init(std::int32_t) override;
  HRESULT OnClick(std::int32_t, std::int32_t, std::int32_t) override { return S_OK; }
  HRESULT SetConfigFile(const char*) override { return S_OK; }
  HRESULT Reserved(std::int32_t) override { return S_OK; }

  CNebulaRenderer* Renderer() const { return renderer_.get(); }

 protected:
  ~CNebulaVis() override = default;
  HRESULT RenderFrame(const vis::PixelTarget& target, const VisData& data) override;

 private:
  NebulaOptions options_;
  std::uint32_t frameClockMs_ = 0;
  std::unique_ptr<CNebulaRenderer> renderer_;
};

HRESULT CreateNebula(IVisualization** out);
}  // namespace quendrix
