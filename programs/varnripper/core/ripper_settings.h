// VarnRipper.ini and Preset.ini: the ripper's settings, where the files live, and the
// folder facts the rip start needs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "toolkit/core/settings_table.h"

namespace varnripper {

inline constexpr const char* kSettingsFileName = "VarnRipper.ini";
inline constexpr const char* kPresetFileName = "Preset.ini";

// Bit rates of the bit-rate menu, by item index.
inline constexpr std::array<int, 12> kBitrateTable = {320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 32, 16};

struct RipperSettings {
  std::filesystem::path OutputDir;  // always an existing folder after loading
  int OutputType = 0;               // 0 MP3, 1 WAVE
  bool PromptRipperOptions = true;
  int Channel = 0;                  // 0 dual channel, 1 joint, 2 stereo, 3 mono
  bool UseVBR = false;
  int VBRQuality = 1;               // 0..9
  bool RecommendBitrate = true;
  int BitrateIndex = 5;             // into kBitrateTable; -1: no item checked
  bool AutoPlay = true;
  bool DeleteSource = false;

  int BitRate() const;
};

// The user's music folder (XDG_MUSIC_DIR, else ~/Music), else the home folder.
std::filesystem::path DefaultMusicFolder();

// Reads `file` over `settings` when it exists (false: nothing changed). An empty or
// missing OutputDir becomes `defaultOutputDir`; numbers are held to their ranges, and a
// BitrateIndex of no item reads as the default item (5).
bool LoadRipperSettings(const std::filesystem::path& file, RipperSettings& settings,
                        const std::filesystem::path& defaultOutputDir);
// Writes `settings` only into an existing `file` (false: no file, or a write failed).
[[nodiscard]] bool SaveRipperSettings(const std::filesystem::path& file, const RipperSettings& settings);

// The declared keys of VarnRipper.ini (section, key, group, type, default, range, reading rule).
const settings::Table<RipperSettings>& RipperSettingsTable();

// Copies a settings file the program folder ships into the settings folder, once: an
// existing copy is kept unless it is empty. Nothing happens when the program folder has none;
// a copy that cannot be made whole leaves nothing behind.
void SeedSettingsFile(const std::filesystem::path& programFolder, const std::filesystem::path& settingsFolder,
                      const char* name);

// Bytes free for an unprivileged user on the file system of `folder` (nullopt: unknown).
std::optional<uint64_t> FreeBytes(const std::filesystem::path& folder);

}  // namespace varnripper
