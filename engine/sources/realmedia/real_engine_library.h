// The outside engine module: where the setting says it is, and its loaded library with its
// two entry points.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/interface/real_engine_interface.h"

// The module's file in its folder.
inline constexpr const char kRealEngineLibraryName[] = "libvprealengine.so";

// The module's folder: $MORVANE_REALMEDIA_ENGINE_DIR when set, else the key "Folder" of
// section [RealMedia] in engines.ini in the settings folder, else in the program folder (where
// the build registers the module it installs); none when the setting is empty. Without any
// setting, the folder of the library (libVPlayer.so) this code is part of.
std::optional<std::filesystem::path> RealEngineFolder();

class CRealEngineLibrary {
 public:
  CRealEngineLibrary() = default;
  ~CRealEngineLibrary() { Unload(); }
  CRealEngineLibrary(const CRealEngineLibrary&) = delete;
  CRealEngineLibrary& operator=(const CRealEngineLibrary&) = delete;

  // Loads the library and finds both entry points; false (nothing kept loaded) otherwise.
  bool Load(const std::filesystem::path& file);
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  RealCreateEngineFunction CreateEngine() const { return create_; }
  RealCloseEngineFunction CloseEngine() const { return close_; }

 private:
  void* handle_ = nullptr;
  RealCreateEngineFunction create_ = nullptr;
  RealCloseEngineFunction close_ = nullptr;
};
