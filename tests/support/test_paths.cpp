/*
 * FixturePath and ProgramPath both join a relative path to the folder named by an environment
 * variable. When that variable is unset, they fall back to the current folder.
 */
#include "tests/support/test_paths.h"

#include <cstdlib>

namespace test_support {
namespace {
std::filesystem::path Below(const char* variable, std::string_view relative) {
  const char* root = std::getenv(variable);
  return std::filesystem::path(root ? root : ".") / relative;
}
}  // namespace

std::filesystem::path FixturePath(std::string_view relative) { return Below("MORVANE_FIXTURES", relative); }
std::filesystem::path ProgramPath(std::string_view relative) { return Below("MORVANE_PROGRAM_DIR", relative); }
}  // namespace test_support
