// The desktop's open command of a file type: the default application of a MIME type in
// mimeapps.list and the Exec line of its desktop entry, made into an argument vector with a
// target appended (the target is one argument: it never changes the command).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

// Where the desktop keeps its configuration and data, most important first.
struct XdgSearchPath {
  std::vector<std::filesystem::path> configDirs;  // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
  std::vector<std::filesystem::path> dataDirs;    // $XDG_DATA_HOME, then $XDG_DATA_DIRS
  std::vector<std::string> desktops;              // $XDG_CURRENT_DESKTOP, lower case
  static XdgSearchPath FromEnvironment();
};

// The mimeapps.list files in the order the desktop consults them: in each configuration
// folder, then each data folder's "applications", the desktop-specific lists
// ("<desktop>-mimeapps.list") before the plain one.
std::vector<std::filesystem::path> MimeAppsLists(const XdgSearchPath& paths);

// The installed desktop entry of a desktop id (a '-' may stand for a sub-folder).
std::optional<std::filesystem::path> FindDesktopEntry(const std::string& desktopId, const XdgSearchPath& paths);

// The desktop's effective default application of a MIME type: the first installed id of the
// first list that names one. kUnreadable when a list that exists cannot be read.
struct DefaultApplication {
  enum Kind { kNone, kFound, kUnreadable } kind = kNone;
  std::string desktopId;
};
DefaultApplication EffectiveDefaultApplication(const std::string& mimeType, const XdgSearchPath& paths);

// The Exec line of the default application of a MIME type; nullopt when no default is set
// or its desktop entry cannot be read.
std::optional<std::string> DefaultOpenCommand(const std::string& mimeType, const XdgSearchPath& paths);

// Splits an Exec value (string escapes already applied) into words by the quoting rules of
// desktop entries.
std::vector<std::string> SplitExecLine(const std::string& exec);

// The words of an open command up to its target placeholder ("%u", "%U", "%f", "%F" or "%1";
// a quoted one is cut with its quotes), other field codes dropped, then the target as the last
// word. Empty when the command has no program.
std::vector<std::string> OpenCommandWithTarget(const std::string& exec, const std::string& target);

}  // namespace toolkit
