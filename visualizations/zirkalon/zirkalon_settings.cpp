#include "visualizations/zirkalon/zirkalon_settings.h"

#include <algorithm>
#include <string>

#include "platform/base/profile.h"
#include "visualizations/common/c_number.h"

namespace zirkalon {
namespace {
constexpr const char* kSection = "Zirkalon";
constexpr const char* kStarSpeed = "Star_Speed";
constexpr const char* kNumberOfStars = "Number_of_Stars(max_1000)";
constexpr const char* kParticleSpeed = "Particle_Speed";
constexpr const char* kParticleSize = "Particle_Size";
constexpr const char* kNumberOfParticles = "Number_of_Particles(max_100)";
constexpr const char* kCameraRotationSpeed = "Camera_Rotation_Speed";

constexpr std::size_t kValueBufferChars = 99;  // a 100-character buffer with its terminator

std::string ReadValue(const std::optional<std::filesystem::path>& file, const char* key,
                      const char* defaultText) {
  if (!file) return defaultText;
  std::string value = platform::ReadProfileString(*file, kSection, key).value_or(defaultText);
  if (value.size() > kValueBufferChars) value.resize(kValueBufferChars);
  return value;
}

int ClampCount(long long value, int maximum) {
  return static_cast<int>(std::clamp<long long>(value, 0, maximum));
}
}  // namespace

ZirkalonSettings ReadZirkalonSettings(const std::optional<std::filesystem::path>& iniFile) {
  ZirkalonSettings s;
  s.starSpeed = vis::ParseLeadingReal(ReadValue(iniFile, kStarSpeed, "3.0"));
  s.numberOfStars = ClampCount(vis::ParseLeadingInteger(ReadValue(iniFile, kNumberOfStars, "700")), kMaxStars);
  s.particleSpeed = vis::ParseLeadingReal(ReadValue(iniFile, kParticleSpeed, "-2.0"));
  s.particleSize = std::max(0.0, vis::ParseLeadingReal(ReadValue(iniFile, kParticleSize, "15.0")));
  s.numberOfParticles =
      ClampCount(vis::ParseLeadingInteger(ReadValue(iniFile, kNumberOfParticles, "40")), kMaxParticles);
  s.cameraRotationSpeed = vis::ParseLeadingReal(ReadValue(iniFile, kCameraRotationSpeed, "1.0"));
  return s;
}

bool WriteZirkalonDefaults(const std::filesystem::path& iniFile, const ZirkalonSettings& settings) {
  const ZirkalonSettings defaults;
  bool ok = true;
  auto writeIfDefault = [&](bool isDefault, const char* key, const char* text) {
    if (isDefault) ok = platform::WriteProfileString(iniFile, kSection, key, std::string_view(text)) && ok;
  };
  writeIfDefault(settings.starSpeed == defaults.starSpeed, kStarSpeed, "3.0");
  writeIfDefault(settings.numberOfStars == defaults.numberOfStars, kNumberOfStars, "700");
  writeIfDefault(settings.particleSpeed == defaults.particleSpeed, kParticleSpeed, "-2.0");
  writeIfDefault(settings.particleSize == defaults.particleSize, kParticleSize, "15.0");
  writeIfDefault(settings.numberOfParticles == defaults.numberOfParticles, kNumberOfParticles, "40");
  writeIfDefault(settings.cameraRotationSpeed == defaults.cameraRotationSpeed, kCameraRotationSpeed, "1.0");
  return ok;
}
}  // namespace zirkalon
