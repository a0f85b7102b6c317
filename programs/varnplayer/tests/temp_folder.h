// A fresh folder per test with the settings folder and drives.ini pointed into it, and
// helpers to write and read files there.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

namespace varnplayer_test {

class TempFolder {
 public:
  TempFolder()
      : settings_("MORVANE_CONFIG_DIR", (folder_.Path() / "settings").string()),
        drives_("MORVANE_DRIVES", (folder_.Path() / "drives.ini").string()) {}

  const std::filesystem::path& path() const { return folder_.Path(); }
  std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }

  // Writes a file (creating its folders) and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = folder_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  test_support::TempFolder folder_;
  test_support::ScopedEnv settings_;
  test_support::ScopedEnv drives_;
};

}  // namespace varnplayer_test
