/*
 * Adapts the Zirkalon effect to the visualization plug-in interface: clicks toggle the camera, a
 * non-null config path and each frame go to the effect, and destruction saves its defaults.
 */
#include "visualizations/zirkalon/zirkalon_vis.h"

namespace zirkalon {
namespace {
constexpr vis::VisualizationInfo kInfo{"Zirkalon", "Vondrel",
                                       "Leftclick the vis to stop/release the camera position"};
}  // namespace

CZirkalonVis::CZirkalonVis() : vis::CVisualizationObject(kInfo) {}

CZirkalonVis::~CZirkalonVis() { effect_.SaveDefaults(); }

HRESULT CZirkalonVis::OnClick(std::int32_t, std::int32_t, std::int32_t) {
  effect_.ToggleCamera();
  return S_OK;
}

HRESULT CZirkalonVis::SetConfigFile(const char* path) {
  // A null path is ignored and still reports S_OK.
  if (path != nullptr) effect_.SetConfigFile(path);
  return S_OK;
}

HRESULT CZirkalonVis::RenderFrame(const vis::PixelTarget& target, const VisData& data) {
  return effect_.RenderFrame(target, data);
}

HRESULT CreateZirkalon(IVisualization** out) { return vis::CreateVisualizationObject<CZirkalonVis>(out); }
}  // namespace zirkalon
