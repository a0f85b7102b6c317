// A visualization plug-in loaded from a shared library by its path.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/com.h"
#include "visualizations/common/vis_interface.h"

namespace vishost {
class CPluginLibrary {
 public:
  CPluginLibrary() = default;
  ~CPluginLibrary();
  CPluginLibrary(const CPluginLibrary&) = delete;
  CPluginLibrary& operator=(const CPluginLibrary&) = delete;

  // Loads the library and finds its factory; false with Error() set otherwise.
  bool Load(const std::filesystem::path& path);
  bool Loaded() const { return factory_ != nullptr; }
  const std::string& Error() const { return error_; }

  // A new object holding one reference; empty (and Error() set) on failure. Objects must
  // be released before the library is destroyed.
  ComPtr<IVisualization> Create();

 private:
  void* handle_ = nullptr;
  MPACreateVisualizationFn factory_ = nullptr;
  std::string error_;
};

// A plug-in given as "zirkalon" or "quendrix" is looked up in the folder or its
// visualizations/ subfolder; anything else is taken as a path.
std::filesystem::path ResolvePluginPath(const std::string& nameOrPath, const std::filesystem::path& folder);
}  // namespace vishost
