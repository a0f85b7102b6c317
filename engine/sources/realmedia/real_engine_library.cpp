#include "engine/sources/realmedia/real_engine_library.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/base/folders.h"
#include "platform/base/log.h"
#include "platform/base/profile.h"

namespace {
// The folder of the library (libVPlayer.so) or program this code is linked into.
std::optional<std::filesystem::path> FolderOfThisCode() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&RealEngineFolder), &info) == 0 || !info.dli_fname || !*info.dli_fname)
    return std::nullopt;
  std::error_code error;
  const auto file = std::filesystem::weakly_canonical(info.dli_fname, error);
  if (error) return std::nullopt;
  return file.parent_path();
}
}  // namespace

std::optional<std::filesystem::path> RealEngineFolder() {
  if (const char* env = std::getenv("MORVANE_REALMEDIA_ENGINE_DIR"); env != nullptr)
    return *env ? std::optional<std::filesystem::path>(env) : std::nullopt;
  // The user's own setting, else the registration the installation wrote beside the programs.
  for (const auto& settings : {platform::SettingsFolder(), platform::ProgramFolder()}) {
    if (const auto folder = platform::ReadProfileString(settings / "engines.ini", "RealMedia", "Folder"))
      return folder->empty() ? std::nullopt : std::optional<std::filesystem::path>(*folder);
  }
  // No setting at all (a client outside the program folder): the module installed beside us.
  return FolderOfThisCode();
}

bool CRealEngineLibrary::Load(const std::filesystem::path& file) {
  Unload();
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    MORVANE_LOG(engine, Info, "RealMedia engine module not loaded: %s", dlerror());
    return false;
  }
  create_ = reinterpret_cast<RealCreateEngineFunction>(dlsym(handle_, kRealCreateEngineName));
  close_ = reinterpret_cast<RealCloseEngineFunction>(dlsym(handle_, kRealCloseEngineName));
  if (!create_ || !close_) {
    MORVANE_LOG(engine, Info, "%s lacks an entry point", file.c_str());
    Unload();
    return false;
  }
  return true;
}

void CRealEngineLibrary::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  create_ = nullptr;
  close_ = nullptr;
}
