// One Zirkalon effect: settings, scene, glow table and counters, drawing a frame at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/base/crt_rand.h"
#include "visualizations/common/pixel_target.h"
#include "visualizations/common/vis_interface.h"
#include "visualizations/zirkalon/additive_draw.h"
#include "visualizations/zirkalon/zirkalon_scene.h"
#include "visualizations/zirkalon/zirkalon_settings.h"

namespace zirkalon {
class CZirkalonEffect {
 public:
  CZirkalonEffect();
  ~CZirkalonEffect();
  CZirkalonEffect(const CZirkalonEffect&) = delete;
  CZirkalonEffect& operator=(const CZirkalonEffect&) = delete;

  void SetConfigFile(std::filesystem::path path) { iniFile_ = std::move(path); }
  void ToggleCamera() { cameraOn_ = !cameraOn_; }

  // The first call reads the settings and builds the scene. E_FAIL without a glow table.
  HRESULT RenderFrame(const vis::PixelTarget& target, const VisData& data);

  // Writes the defaults back to the INI file (only after the settings were read).
  void SaveDefaults() const;

  bool Started() const { return scene_ != nullptr; }
  const ZirkalonSettings& Settings() const { return settings_; }
  const ZirkalonScene* Scene() const { return scene_.get(); }
  long long FrameCounter() const { return frame_; }
  long long CameraCounter() const { return camera_; }

 private:
  void Start();
  void DrawTube(const vis::PixelTarget& target) const;
  void DrawStars(const vis::PixelTarget& target) const;
  void DrawParticles(const vis::PixelTarget& target) const;

  std::optional<std::filesystem::path> iniFile_;
  ZirkalonSettings settings_;
  platform::CrtRand rand_;  // never seeded, like a fresh process's C generator
  std::unique_ptr<GlowTable> glow_;
  std::unique_ptr<ZirkalonScene> scene_;
  long long frame_ = 0;
  long long camera_ = 0;
  bool cameraOn_ = true;
};
}  // namespace zirkalon
