// Test set-up: a private settings folder and drives.ini, and the generated disc media.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace disc_test {

inline std::filesystem::path DiscFixture(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::filesystem::path(root ? root : "fixtures") / "disc" / name;
}

// The program folder of the build (libVPlayer.so, vdrive).
inline std::filesystem::path ProgramDir() {
  const char* dir = std::getenv("MORVANE_PROGRAM_DIR");
  return dir != nullptr && *dir != '\0' ? dir : ".";
}

// Points the settings folder and drives.ini at a fresh temporary folder for one test.
class ScopedDriveSettings {
 public:
  ScopedDriveSettings() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morvane-disc-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    ::setenv("MORVANE_CONFIG_DIR", folder_.c_str(), 1);
    ::setenv("MORVANE_DRIVES", (folder_ / "drives.ini").c_str(), 1);
  }
  ~ScopedDriveSettings() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path drivesIni() const { return folder_ / "drives.ini"; }

 private:
  std::filesystem::path folder_;
};

}  // namespace disc_test
