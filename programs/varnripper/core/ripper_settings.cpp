/*
 * Loads and saves the ripper's settings through one table of rows, each tying an ini section and
 * key to a RipperSettings field with its default and range rule. The rows are grouped so that a
 * save can leave BitrateIndex out. Loading replaces OutputDir with a given default when it names
 * no folder. DefaultMusicFolder picks that default from the XDG music folder, then ~/Music, then
 * the home folder. SeedSettingsFile copies the shipped settings file into the user's folder, and
 * FreeBytes reports the space left in a folder.
 */
#include "programs/varnripper/core/ripper_settings.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/base/file_rewrite.h"
#include "platform/base/profile.h"
#include "toolkit/core/settings_table.h"

namespace varnripper {
namespace fs = std::filesystem;

namespace {
constexpr const char* kRipper = "CDRipper";
constexpr const char* kMp3 = "MP3";
constexpr const char* kConverter = "Converter";

using settings::BitRow;
using settings::NumberRow;
using settings::NumberText;
using settings::OutOfRange;
using R = RipperSettings;

// Groups of keys; BitrateIndex is written only while an item is checked.
enum : unsigned { kRipGroup = 1u << 0, kBitrateGroup = 1u << 1, kConverterGroup = 1u << 2 };

constexpr settings::Range Clamped(int low, int high) {
  return {.low = low, .high = high, .rule = OutOfRange::Clamp, .text = NumberText::Strict};
}

// The folder as written; the loader replaces one that is not a folder.
settings::Row<R> OutputDirRow() {
  // A missing key reads as an empty path, which the loader then replaces.
  return {kRipper, "OutputDir", kRipGroup, [](R& r, const settings::Text& t) { r.OutputDir = t.value_or(""); },
          [](const R& r) -> settings::Text { return r.OutputDir.string(); }};
}

fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME gives the root folder.
  return home && *home ? fs::path(home) : fs::path("/");
}

// XDG_MUSIC_DIR of user-dirs.dirs ("$HOME/Music" style values).
std::optional<fs::path> XdgMusicFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME, when set and not empty, holds user-dirs.dirs; otherwise ~/.config does.
  const fs::path dirs = (config && *config ? fs::path(config) : HomeFolder() / ".config") / "user-dirs.dirs";
  std::ifstream in(dirs);
  std::string line;
  while (std::getline(in, line)) {
    constexpr std::string_view key = "XDG_MUSIC_DIR=";
    // Only lines that start with the key count, and the first one that gives a usable value wins.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // For "$HOME/Music", the part after "$HOME/" is joined to the home folder, giving HOME/Music.
    if (value.rfind("$HOME", 0) == 0) return HomeFolder() / value.substr(value.size() > 6 ? 6 : 5);
    // Other values count only as absolute paths; anything else is passed over.
    if (!value.empty() && value.front() == '/') return fs::path(value);
  }
  // A missing or unreadable file yields no lines, so no folder.
  return std::nullopt;
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  // An empty path never counts, and an error reads as not a folder.
  return !path.empty() && fs::is_directory(path, error);
}
}  // namespace

int RipperSettings::BitRate() const {
  // Any index outside the table, such as the form's -1, gives the rate of the default item 5.
  return BitrateIndex >= 0 && BitrateIndex < static_cast<int>(kBitrateTable.size()) ? kBitrateTable[BitrateIndex]
                                                                                    : kBitrateTable[5];
}

const settings::Table<RipperSettings>& RipperSettingsTable() {
  // Built once, on first use, and shared by load and save.
  static const settings::Table<RipperSettings> table = {
      OutputDirRow(),
      NumberRow(kRipper, "OutputType", kRipGroup, &R::OutputType, 0, Clamped(0, 1)),
      BitRow(kRipper, "bPromptRipperOptions", kRipGroup, &R::PromptRipperOptions, true),
      NumberRow(kMp3, "Channel", kRipGroup, &R::Channel, 0, Clamped(0, 3)),
      BitRow(kMp3, "bUseVBR", kRipGroup, &R::UseVBR, false),
      NumberRow(kMp3, "VBRQuality", kRipGroup, &R::VBRQuality, 1, Clamped(0, 9)),
      BitRow(kMp3, "bRecommendBitrate", kRipGroup, &R::RecommendBitrate, true),
      // An index of no item (-1 is the form's "none checked") reads as the default item.
      NumberRow(kMp3, "BitrateIndex", kBitrateGroup, &R::BitrateIndex, 5,
                {.low = 0, .high = static_cast<int>(kBitrateTable.size()) - 1, .rule = OutOfRange::Replace,
                 .replacement = 5, .text = NumberText::Strict}),
      BitRow(kConverter, "AutoPlay", kConverterGroup, &R::AutoPlay, true),
      BitRow(kConverter, "DeleteSource", kConverterGroup, &R::DeleteSource, false),
  };
  return table;
}

fs::path DefaultMusicFolder() {
  if (auto music = XdgMusicFolder(); music && IsFolder(*music)) return *music;
  if (IsFolder(HomeFolder() / "Music")) return HomeFolder() / "Music";
  return HomeFolder();
}

bool LoadRipperSettings(const fs::path& file, RipperSettings& s, const fs::path& defaultOutputDir) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) {
    if (!IsFolder(s.OutputDir)) s.OutputDir = defaultOutputDir;
    return false;
  }
  // All groups are read, BitrateIndex included.
  RipperSettingsTable().Load(file, s, kRipGroup | kBitrateGroup | kConverterGroup);
  // A saved folder that no longer is one is replaced by the default.
  if (!IsFolder(s.OutputDir)) s.OutputDir = defaultOutputDir;
  return true;
}

bool SaveRipperSettings(const fs::path& file, const RipperSettings& s) {
  std::error_code error;
  // Only an existing file is written; a missing one is not created and the call reports false.
  if (!fs::is_regular_file(file, error)) return false;
  // With no bitrate item checked (-1), the BitrateIndex key is not written.
  const unsigned groups = kRipGroup | kConverterGroup | (s.BitrateIndex >= 0 ? kBitrateGroup : 0u);
  return RipperSettingsTable().Save(file, s, groups);
}

void SeedSettingsFile(const fs::path& programFolder, const fs::path& settingsFolder, const char* name) {
  std::error_code error;
  const fs::path target = settingsFolder / name;
  // An empty copy holds nothing of the user's (a first start on a full disk left one before):
  // it is filled like a missing one.
  if (fs::exists(target, error) && fs::file_size(target, error) != 0) return;
  std::ifstream in(programFolder / name, std::ios::binary);
  // With no shipped copy, or one that is not a regular file, the target is left as it is.
  if (!in || !fs::is_regular_file(programFolder / name, error)) return;
  const std::string shipped{std::istreambuf_iterator<char>(in), {}};
  fs::create_directories(settingsFolder, error);
  // Whole or not at all: a copy that fails leaves no file behind.
  platform::RewriteFile(target, [&](const std::string& current) -> std::optional<std::string> {
    // Checked again inside the rewrite: a target that gained content meanwhile is kept.
    if (!current.empty()) return std::nullopt;
    return shipped;
  });
}

std::optional<uint64_t> FreeBytes(const fs::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  // Blocks free to unprivileged users times the fragment size; a failing statvfs gives no value.
  return uint64_t{info.f_bavail} * info.f_frsize;
}

}  // namespace varnripper
