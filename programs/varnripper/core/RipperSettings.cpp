/*
 * Reads and writes the ripper's options in a profile file with the sections CDRipper, MP3 and
 * Converter. Reading falls back to a default for each key that is missing or not numeric, and it
 * clamps each integer to its range. The output folder falls back to a given default when it is not
 * an existing folder. Saving needs the file to exist and stops at the first write that fails.
 * Helpers choose a default music folder from the XDG user-dirs file, copy a shipped settings file
 * into place, and report free space.
 */
#include "programs/varnripper/core/RipperSettings.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/base/profile.h"

namespace varnripper {
namespace fs = std::filesystem;

namespace {
constexpr const char* kRipper = "CDRipper";
constexpr const char* kMp3 = "MP3";
constexpr const char* kConverter = "Converter";

// Text that is empty or has no leading number gives the fallback. Trailing characters are ignored,
// so "7x" reads 7. The value is clamped as a long before the cast, so "99" with a high of 9 gives
// 9.
int ReadInt(const fs::path& file, const char* section, const char* key, int fallback, int low, int high) {
  const auto text = platform::ReadProfileString(file, section, key);
  if (!text || text->empty()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text->c_str(), &end, 10);
  if (end == text->c_str()) return fallback;
  return static_cast<int>(std::clamp<long>(value, low, high));
}

bool ReadBool(const fs::path& file, const char* section, const char* key, bool fallback) {
  // These bounds keep every value's sign, so any non-zero integer reads true, "-1" included.
  return ReadInt(file, section, key, fallback ? 1 : 0, -2147483647, 2147483647) != 0;
}

// Writes 1 or 0, which ReadBool reads back as the same flag.
std::string Bool(bool value) { return value ? "1" : "0"; }

fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  // When HOME is unset or empty, the root folder is used.
  return home && *home ? fs::path(home) : fs::path("/");
}

// XDG_MUSIC_DIR of user-dirs.dirs ("$HOME/Music" style values).
std::optional<fs::path> XdgMusicFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // When XDG_CONFIG_HOME is unset or empty, $HOME/.config is used. If the file cannot be opened,
  // the loop never runs and the result is nullopt.
  const fs::path dirs = (config && *config ? fs::path(config) : HomeFolder() / ".config") / "user-dirs.dirs";
  std::ifstream in(dirs);
  std::string line;
  while (std::getline(in, line)) {
    constexpr std::string_view key = "XDG_MUSIC_DIR=";
    // Only lines that begin with the key are looked at. The first value that is accepted wins.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // "$HOME/Music" keeps what follows "$HOME/", giving the home folder joined with "Music".
    if (value.rfind("$HOME", 0) == 0) return HomeFolder() / value.substr(value.size() > 6 ? 6 : 5);
    // Other relative values are skipped, and the next matching line is tried.
    if (!value.empty() && value.front() == '/') return fs::path(value);
  }
  return std::nullopt;
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  // An empty path or any error counts as not a folder.
  return !path.empty() && fs::is_directory(path, error);
}
}  // namespace

int RipperSettings::BitRate() const {
  // An index outside the table gives the entry at 5, the same index Load uses as its default.
  return BitrateIndex >= 0 && BitrateIndex < static_cast<int>(kBitrateTable.size()) ? kBitrateTable[BitrateIndex]
                                                                                    : kBitrateTable[5];
}

fs::path DefaultMusicFolder() {
  // Tries the XDG music folder, then ~/Music, then the home folder itself, taking the first that
  // exists.
  if (auto music = XdgMusicFolder(); music && IsFolder(*music)) return *music;
  if (IsFolder(HomeFolder() / "Music")) return HomeFolder() / "Music";
  return HomeFolder();
}

bool LoadRipperSettings(const fs::path& file, RipperSettings& s, const fs::path& defaultOutputDir) {
  std::error_code error;
  // Without a file, the fields stay as they were, except a non-folder OutputDir, and the result is
  // false.
  if (!fs::is_regular_file(file, error)) {
    if (!IsFolder(s.OutputDir)) s.OutputDir = defaultOutputDir;
    return false;
  }
  const fs::path dir = platform::ReadProfileString(file, kRipper, "OutputDir").value_or("");
  // A missing key reads as "", which is not a folder, so the default is used.
  s.OutputDir = IsFolder(dir) ? dir : defaultOutputDir;
  s.OutputType = ReadInt(file, kRipper, "OutputType", 0, 0, 1);
  s.PromptRipperOptions = ReadBool(file, kRipper, "bPromptRipperOptions", true);
  s.Channel = ReadInt(file, kMp3, "Channel", 0, 0, 3);
  s.UseVBR = ReadBool(file, kMp3, "bUseVBR", false);
  s.VBRQuality = ReadInt(file, kMp3, "VBRQuality", 1, 0, 9);
  s.RecommendBitrate = ReadBool(file, kMp3, "bRecommendBitrate", true);
  s.BitrateIndex = ReadInt(file, kMp3, "BitrateIndex", 5, 0, static_cast<int>(kBitrateTable.size()) - 1);
  s.AutoPlay = ReadBool(file, kConverter, "AutoPlay", true);
  s.DeleteSource = ReadBool(file, kConverter, "DeleteSource", false);
  return true;
}

bool SaveRipperSettings(const fs::path& file, const RipperSettings& s) {
  std::error_code error;
  // A missing file is not created. The && chain leaves every key after a failed write as it was.
  if (!fs::is_regular_file(file, error)) return false;
  bool ok = platform::WriteProfileString(file, kRipper, "OutputDir", s.OutputDir.string()) &&
            platform::WriteProfileString(file, kRipper, "OutputType", std::to_string(s.OutputType)) &&
            platform::WriteProfileString(file, kRipper, "bPromptRipperOptions", Bool(s.PromptRipperOptions)) &&
            platform::WriteProfileString(file, kMp3, "Channel", std::to_string(s.Channel)) &&
            platform::WriteProfileString(file, kMp3, "bUseVBR", Bool(s.UseVBR)) &&
            platform::WriteProfileString(file, kMp3, "VBRQuality", std::to_string(s.VBRQuality)) &&
            platform::WriteProfileString(file, kMp3, "bRecommendBitrate", Bool(s.RecommendBitrate));
  // A negative index is not written, so the value already in the file stays.
  if (ok && s.BitrateIndex >= 0)
    ok = platform::WriteProfileString(file, kMp3, "BitrateIndex", std::to_string(s.BitrateIndex));
  return ok && platform::WriteProfileString(file, kConverter, "AutoPlay", Bool(s.AutoPlay)) &&
         platform::WriteProfileString(file, kConverter, "DeleteSource", Bool(s.DeleteSource));
}

void SeedSettingsFile(const fs::path& programFolder, const fs::path& settingsFolder, const char* name) {
  std::error_code error;
  const fs::path shipped = programFolder / name;
  const fs::path target = settingsFolder / name;
  // An existing target is never overwritten. Errors go into error_code and are not reported.
  if (fs::exists(target, error) || !fs::is_regular_file(shipped, error)) return;
  fs::create_directories(settingsFolder, error);
  fs::copy_file(shipped, target, fs::copy_options::skip_existing, error);
}

std::optional<uint64_t> FreeBytes(const fs::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  // Counts only the blocks free to unprivileged users. The cast comes before the multiply, so 1000
  // blocks of 4096 bytes give 4096000 bytes without narrowing.
  return uint64_t{info.f_bavail} * info.f_frsize;
}

}  // namespace varnripper
