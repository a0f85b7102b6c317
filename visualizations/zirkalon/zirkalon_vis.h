// The Zirkalon plug-in object.
#pragma once

#include "visualizations/common/visualization_object.h"
#include "visualizations/zirkalon/zirkalon_effect.h"

namespace zirkalon {
// Owns one CZirkalonEffect and passes it clicks, the config path and frames; Init and Reserved
// ignore their argument and succeed.
class CZirkalonVis final : public vis::CVisualizationObject {
 public:
  CZirkalonVis();

  HRESULT Init(std::int32_t) override { return S_OK; }
  HRESULT OnClick(std::int32_t, std::int32_t, std::int32_t) override;
  HRESULT SetConfigFile(const char* path) override;
  HRESULT Reserved(std::int32_t) override { return S_OK; }

  // Gives read-only access to the effect; callers cannot change it through this.
  const CZirkalonEffect& Effect() const { return effect_; }

 protected:
  ~CZirkalonVis() override;
  HRESULT RenderFrame(const vis::PixelTarget& target, const VisData& data) override;

 private:
  CZirkalonEffect effect_;
};

HRESULT CreateZirkalon(IVisualization** out);
}  // namespace zirkalon
