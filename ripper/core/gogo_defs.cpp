/*
 * Loads the encoder library once per process and shares it through a use count. The first
 * LoadEncoderLibrary opens and binds it, later calls only count, and UnloadEncoderLibrary closes
 * it when the count returns to zero. One mutex-guarded Binding holds the handle, the bound entry
 * points and the path the library was found at, and every accessor copies from it under that lock.
 */
#include "ripper/core/gogo_defs.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/folders.h"
#include "platform/base/log.h"
#include "platform/base/profile.h"

namespace ripper {
namespace {

// Shared by all loaders; entries and settingPath hold meaning only while uses is above zero.
struct Binding {
  std::mutex mutex;
  void* handle = nullptr;
  int uses = 0;
  EncoderEntryPoints entries;
  std::string settingPath;

  ~Binding() {
    if (handle) dlclose(handle);
  }
};

// Built on first use; at exit its destructor closes a library that is still open.
Binding& TheBinding() {
  static Binding binding;
  return binding;
}

template <typename Fn>
bool Bind(void* handle, const char* name, Fn* out) {
  *out = reinterpret_cast<Fn>(dlsym(handle, name));
  if (*out == nullptr) MORVANE_LOG(ripper, Error, "encoder library: no entry point %s", name);
  return *out != nullptr;
}

bool BindAll(void* handle, EncoderEntryPoints* e) {
  // Binds in order and stops at the first missing symbol, so the log names only that one.
  return Bind(handle, "MPGE_initializeWork", &e->initializeWork) &&
         Bind(handle, "MPGE_setConfigure", &e->setConfigure) &&
         Bind(handle, "MPGE_getConfigure", &e->getConfigure) &&
         Bind(handle, "MPGE_detectConfigure", &e->detectConfigure) &&
         Bind(handle, "MPGE_processFrame", &e->processFrame) &&
         Bind(handle, "MPGE_closeCoder", &e->closeCoder) &&
         Bind(handle, "MPGE_endCoder", &e->endCoder) &&
         Bind(handle, "MPGE_getUnitStates", &e->getUnitStates) &&
         Bind(handle, "MPGE_getVersion", &e->getVersion);
}

// The setting's path, or the library in the program folder when the setting is absent.
std::vector<std::string> SettingCandidates() {
  namespace fs = std::filesystem;
  const auto setting = platform::ReadProfileString(platform::SettingsFolder() / "VarnRipper.ini",
                                                   "VarnDec", "INSTPATH");
  if (setting && !setting->empty()) {
    fs::path path = *setting;
    // A setting that names a folder is taken to hold the library under its standard name.
    if (fs::is_directory(path)) path /= kEncoderLibraryName;
    return {path.string()};
  }
  const fs::path program = platform::ProgramFolder();
  return {(program / kEncoderLibraryName).string(),
          (program / "tools" / "varnripper" / kEncoderLibraryName).string()};
}

}  // namespace

bool LoadEncoderLibrary() {
  Binding& b = TheBinding();
  std::lock_guard lock(b.mutex);
  if (b.uses > 0) {
    ++b.uses;
    return true;
  }
  std::string foundAt;
  // RTLD_NOW resolves every symbol at load, so a library with unresolved dependencies fails here
  // and not at a later call.
  void* handle = dlopen(kEncoderLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    MORVANE_LOG(ripper, Info, "encoder library: not on the run path: %s", dlerror());
    for (const auto& candidate : SettingCandidates()) {
      handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle) {
        foundAt = candidate;
        break;
      }
      MORVANE_LOG(ripper, Error, "encoder library: cannot load it: %s", dlerror());
    }
  }
  if (!handle) return false;
  EncoderEntryPoints entries;
  if (!BindAll(handle, &entries)) {
    dlclose(handle);
    return false;
  }
  b.handle = handle;
  b.entries = entries;
  // Empty when the bare name loaded; otherwise the candidate that loaded, program-folder fallbacks
  // included.
  b.settingPath = foundAt;
  b.uses = 1;
  return true;
}

void UnloadEncoderLibrary() {
  Binding& b = TheBinding();
  std::lock_guard lock(b.mutex);
  // An unmatched unload at zero does nothing.
  if (b.uses == 0 || --b.uses > 0) return;
  dlclose(b.handle);
  b.handle = nullptr;
  b.entries = {};
  b.settingPath.clear();
}

EncoderEntryPoints EncoderEntries() {
  Binding& b = TheBinding();
  std::lock_guard lock(b.mutex);
  return b.entries;
}

std::string EncoderSettingPath() {
  Binding& b = TheBinding();
  std::lock_guard lock(b.mutex);
  return b.settingPath;
}

int EncoderLibraryUseCount() {
  Binding& b = TheBinding();
  std::lock_guard lock(b.mutex);
  return b.uses;
}

}  // namespace ripper
