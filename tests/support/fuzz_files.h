// For libFuzzer targets whose parser reads a file: a folder of the process's own (made once,
// under the temporary folder, removed when the run ends) and writing an input into a file in it.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzz_support {

inline const std::filesystem::path& FuzzFolder();

inline void RemoveFuzzFolder() {
  std::error_code error;
  std::filesystem::remove_all(FuzzFolder(), error);
}

inline const std::filesystem::path& FuzzFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "morvane-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  // Registered once the folder is made: it runs before the folder's path is destroyed.
  [[maybe_unused]] static const int removal = std::atexit(RemoveFuzzFolder);
  return folder;
}

inline std::filesystem::path WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::filesystem::path path = FuzzFolder() / name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace fuzz_support
