/*
 * Opens a plug-in's shared library with dlopen, looks up its factory export, and makes objects
 * through that factory; Create fails until Load has succeeded. ResolvePluginPath turns the two
 * known short names into file paths, and errors are kept as text for Error().
 */
#include "visualizations/host/plugin_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

namespace vishost {
CPluginLibrary::~CPluginLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool CPluginLibrary::Load(const std::filesystem::path& path) {
  if (handle_ != nullptr) {
    error_ = "a plug-in is already loaded";
    return false;
  }
  // RTLD_NOW resolves every symbol now, so an unresolved one fails here rather than mid-render.
  // RTLD_LOCAL keeps the plug-in's symbols out of later lookups.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = why ? why : "cannot load " + path.string();
    return false;
  }
  factory_ = reinterpret_cast<MPACreateVisualizationFn>(dlsym(handle_, kCreateVisualizationExport));
  if (factory_ == nullptr) {
    error_ = path.string() + " has no " + kCreateVisualizationExport;
    // Closing and clearing the handle leaves the object unloaded, so Load may be tried again.
    dlclose(handle_);
    handle_ = nullptr;
    return false;
  }
  return true;
}

ComPtr<IVisualization> CPluginLibrary::Create() {
  if (!factory_) {
    error_ = "no plug-in loaded";
    return {};
  }
  IVisualization* object = nullptr;
  const HRESULT hr = factory_(&object);
  if (hr != S_OK || object == nullptr) {
    error_ = "the plug-in could not create its object";
    return {};
  }
  return ComPtr<IVisualization>::Attach(object);
}

std::filesystem::path ResolvePluginPath(const std::string& nameOrPath, const std::filesystem::path& folder) {
  std::string lower = nameOrPath;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const char* file = nullptr;
  if (lower == "zirkalon") file = "Zirkalon.so";
  if (lower == "quendrix" || lower == "quendrixplugin") file = "QuendrixPlugin.so";
  // Matching ignores case, and any other text is returned unchanged as a path.
  if (file == nullptr) return nameOrPath;
  // Beside the host, or in the visualizations/ folder of a program folder.
  const std::filesystem::path beside = folder / file;
  return std::filesystem::exists(beside) ? beside : folder / "visualizations" / file;
}
}  // namespace vishost
