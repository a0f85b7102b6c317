/*
 * Reads and writes the six Zirkalon settings through one table that maps each INI key to a member
 * of ZirkalonSettings. Reading passes each key's text, or the default text when the file or key is
 * absent, through the same parser, so defaults and file values obey the same limits. Writing walks
 * the table again and stores the default text only for members that still equal a fresh
 * ZirkalonSettings.
 */
#include "visualizations/zirkalon/zirkalon_settings.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <variant>

#include "platform/base/profile.h"
#include "visualizations/common/c_number.h"

namespace zirkalon {
namespace {
constexpr const char* kSection = "Zirkalon";
// Longer values are cut to this many characters before parsing.
constexpr std::size_t kValueBufferChars = 99;  // a 100-character buffer with its terminator

// One row per setting: its key, where it lives, and its limits. The default is the member's
// initial value in ZirkalonSettings; its text is written as the file shows it ("3.0", "700").
struct Setting {
  const char* key;
  std::variant<double ZirkalonSettings::*, int ZirkalonSettings::*> member;
  int maximum = 0;     // counts: 0..maximum
  bool notNegative = false;  // reals
};

const Setting kSettings[] = {
    {"Star_Speed", &ZirkalonSettings::starSpeed},
    {"Number_of_Stars(max_1000)", &ZirkalonSettings::numberOfStars, kMaxStars},
    {"Particle_Speed", &ZirkalonSettings::particleSpeed},
    {"Particle_Size", &ZirkalonSettings::particleSize, 0, true},
    {"Number_of_Particles(max_100)", &ZirkalonSettings::numberOfParticles, kMaxParticles},
    {"Camera_Rotation_Speed", &ZirkalonSettings::cameraRotationSpeed},
};

std::string DefaultText(const Setting& setting) {
  const ZirkalonSettings defaults;
  char text[32];
  if (const auto* real = std::get_if<double ZirkalonSettings::*>(&setting.member))
    std::snprintf(text, sizeof text, "%.1f", defaults.*(*real));
  else
    std::snprintf(text, sizeof text, "%d", defaults.*std::get<int ZirkalonSettings::*>(setting.member));
  return text;
}

void Parse(const Setting& setting, std::string text, ZirkalonSettings& settings) {
  if (text.size() > kValueBufferChars) text.resize(kValueBufferChars);
  if (const auto* real = std::get_if<double ZirkalonSettings::*>(&setting.member)) {
    const double value = vis::ParseLeadingReal(text);
    // Only Particle_Size sets notNegative, so only it is raised to 0 when negative; other reals
    // keep their sign, such as the particle speed default of -2.0.
    settings.*(*real) = setting.notNegative ? std::max(0.0, value) : value;
  } else {
    // Counts are clamped to 0..maximum: a parsed 1500 stars gives 1000, and a parsed -3 gives 0.
    settings.*std::get<int ZirkalonSettings::*>(setting.member) =
        static_cast<int>(std::clamp<long long>(vis::ParseLeadingInteger(text), 0, setting.maximum));
  }
}

bool HasDefault(const Setting& setting, const ZirkalonSettings& settings) {
  const ZirkalonSettings defaults;
  return std::visit([&](auto member) { return settings.*member == defaults.*member; }, setting.member);
}
}  // namespace

ZirkalonSettings ReadZirkalonSettings(const std::optional<std::filesystem::path>& iniFile) {
  const platform::ProfileDocument file = iniFile ? platform::ReadProfile(*iniFile) : platform::ProfileDocument();
  ZirkalonSettings settings;
  // value_or takes its argument eagerly, so the default text is built for every key even when the
  // file has one.
  for (const Setting& setting : kSettings) Parse(setting, file.Get(kSection, setting.key).value_or(DefaultText(setting)), settings);
  return settings;
}

bool WriteZirkalonDefaults(const std::filesystem::path& iniFile, const ZirkalonSettings& settings) {
  bool allSet = true;
  const bool written = platform::EditProfile(iniFile, [&](platform::ProfileDocument& document) {
    bool changed = false;
    for (const Setting& setting : kSettings) {
      if (!HasDefault(setting, settings)) continue;
      const std::string text = DefaultText(setting);
      // SetProfileEntry runs before the && so each remaining entry is still tried after one fails.
      allSet = platform::SetProfileEntry(document, kSection, setting.key, std::string_view(text), changed) && allSet;
    }
    return changed;
  });
  return written && allSet;
}
}  // namespace zirkalon
