// Where the build put the generated fixtures and the programs.
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {
// $MORVANE_FIXTURES/<relative> (the generated test media).
std::filesystem::path FixturePath(std::string_view relative);
// $MORVANE_PROGRAM_DIR/<relative> (bin/ of the build: programs, libVPlayer.so, tools).
std::filesystem::path ProgramPath(std::string_view relative);
}  // namespace test_support
