// The program's help: an HTML page the build writes into the program folder, opened with
// the desktop's program for HTML files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/ui/desktop_open_command.h"

namespace varnripper {

inline constexpr const char* kHelpFileName = "varnripper.html";

// The words of the command that shows `helpFile`: the desktop's open command of HTML files
// with the file as its last word; empty when the desktop names no program for them.
std::vector<std::string> HelpOpenCommand(const std::filesystem::path& helpFile, const toolkit::XdgSearchPath& paths);

// Shows the help of the program in `programFolder`: through the desktop's open command,
// else the URL opener. An empty text when it opened, else why not.
std::string OpenHelp(const std::filesystem::path& programFolder, const toolkit::XdgSearchPath& paths);

}  // namespace varnripper
