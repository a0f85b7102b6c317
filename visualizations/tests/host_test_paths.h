// Folders the host tests use: from the environment, else those of this build.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace vishost::testing {
inline std::filesystem::path FolderFrom(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return (value != nullptr && *value != '\0') ? value : fallback;
}
inline std::filesystem::path ProgramFolder() { return FolderFrom("MORVANE_PROGRAM_DIR", VIS_DEFAULT_PROGRAM_DIR); }
inline std::filesystem::path GoldensFolder() { return FolderFrom("MORVANE_VIS_GOLDENS", VIS_DEFAULT_GOLDENS_DIR); }
inline std::filesystem::path FixturesFolder() { return FolderFrom("MORVANE_FIXTURES", VIS_DEFAULT_FIXTURES_DIR); }
}  // namespace vishost::testing
