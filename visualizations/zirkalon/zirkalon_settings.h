// Zirkalon's six settings in the "Zirkalon" section of the host's INI file.
#pragma once

#include <filesystem>
#include <optional>

namespace zirkalon {
struct ZirkalonSettings {
  double starSpeed = 3.0;
  int numberOfStars = 700;        // 0..1000
  double particleSpeed = -2.0;
  double particleSize = 15.0;     // not negative
  int numberOfParticles = 40;     // 0..100
  double cameraRotationSpeed = 1.0;  // 0 switches the camera motion off
};

inline constexpr int kMaxStars = 1000;
inline constexpr int kMaxParticles = 100;

// Reads the settings; a missing file or key gives the default, a text that is not a
// number reads as 0, and the limits then apply.
ZirkalonSettings ReadZirkalonSettings(const std::optional<std::filesystem::path>& iniFile);

// Writes the default text of every setting that still has its default value; settings the
// user changed are left alone. False when the file could not be written.
bool WriteZirkalonDefaults(const std::filesystem::path& iniFile, const ZirkalonSettings& settings);
}  // namespace zirkalon
