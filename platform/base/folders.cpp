#include "platform/base/folders.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {
fs::path FromEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? fs::path(value) : fs::path();
}
}  // namespace

fs::path ProgramFolder() {
  if (fs::path overridden = FromEnv("MORVANE_PROGRAM_DIR"); !overridden.empty()) return overridden;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

fs::path SettingsFolder() {
  fs::path folder = FromEnv("MORVANE_CONFIG_DIR");
  if (folder.empty()) {
    fs::path config = FromEnv("XDG_CONFIG_HOME");
    if (config.empty()) {
      fs::path home = FromEnv("HOME");
      config = home.empty() ? fs::path("/tmp") : home / ".config";
    }
    folder = config / "morvanelumora";
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

std::string NormalizeDataPath(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::optional<fs::path> FindCaseInsensitive(const fs::path& folder, std::string_view relative) {
  const fs::path rel(NormalizeDataPath(relative));
  if (rel.is_absolute()) return std::nullopt;
  fs::path current = folder;
  std::error_code ec;
  for (const fs::path& part : rel) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    if (name == "..") return std::nullopt;
    if (fs::exists(current / part, ec)) {
      current /= part;
      continue;
    }
    bool found = false;
    for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
      if (strcasecmp(it->path().filename().c_str(), name.c_str()) == 0) {
        current = it->path();
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  return current;
}
}  // namespace platform
