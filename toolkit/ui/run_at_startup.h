// Starting a program with the user's session: an autostart entry
// $XDG_CONFIG_HOME/autostart/<name>.desktop whose Exec is the program's quoted path.
#pragma once

#include <filesystem>
#include <string>

namespace toolkit {
std::filesystem::path AutostartEntryPath(const std::string& name);
// The running program's full path.
std::string RunningProgramPath();
}  // namespace toolkit

// On writes the entry, off removes it (nothing to do when it is missing). False when the
// entry could not be written or removed.
bool SetRunAtStartup(const std::string& name, bool on, const std::string& programPath = toolkit::RunningProgramPath());
// True when the entry exists, is not hidden and starts this program (paths compared without case).
bool IsRunAtStartup(const std::string& name, const std::string& programPath = toolkit::RunningProgramPath());
