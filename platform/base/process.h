// Starting programs: an argument vector, never a shell string.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {
// Starts `program` detached with stdin/stdout/stderr on /dev/null. Returns the pid, or -1.
int StartDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& workingFolder = {});
}  // namespace platform
