/*
 * Manages a per-user autostart desktop entry. Its path lies under the first XDG config directory;
 * SetRunAtStartup writes or deletes it, and IsRunAtStartup reads it back and compares the first
 * word of its Exec command with the program path.
 */
#include "toolkit/ui/run_at_startup.h"

#include <cstdlib>

#include "toolkit/ui/desktop_open_command.h"
#include "toolkit/ui/file_association.h"
#include "toolkit/ui/xdg_association_store.h"

namespace toolkit {
std::filesystem::path AutostartEntryPath(const std::string& name) {
  return XdgSearchPath::FromEnvironment().configDirs.front() / "autostart" / (name + ".desktop");
}

std::string RunningProgramPath() {
  std::error_code error;
  // /proc/self/exe links to the running executable; any failure gives an empty path.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}
}  // namespace toolkit

bool SetRunAtStartup(const std::string& name, bool on, const std::string& programPath) {
  const auto path = toolkit::AutostartEntryPath(name);
  std::error_code error;
  if (!on) {
    // remove with an error code reports no error for a missing file, so turning off an absent
    // entry succeeds.
    std::filesystem::remove(path, error);
    return !error;
  }
  // An empty path, which is what RunningProgramPath gives on failure, writes nothing.
  if (programPath.empty()) return false;
  return toolkit::WriteDesktopEntryFile(path, {{"Type", "Application"},
                                               {"Name", name},
                                               {"Exec", toolkit::ExecLine({programPath})},
                                               {"Terminal", "false"},
                                               {"Hidden", "false"}});
}

bool IsRunAtStartup(const std::string& name, const std::string& programPath) {
  toolkit::KeyFile entry;
  const auto path = toolkit::AutostartEntryPath(name);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || !entry.Load(path)) return false;
  // Only the exact value true hides the entry; a missing Hidden key counts as visible.
  if (entry.Get("Desktop Entry", "Hidden").value_or("false") == "true") return false;
  const auto words = toolkit::SplitExecLine(entry.Get("Desktop Entry", "Exec").value_or(""));
  // Only the first word of Exec counts, so arguments after the program do not matter.
  return !words.empty() && toolkit::EqualNoCase(words.front(), programPath);
}
