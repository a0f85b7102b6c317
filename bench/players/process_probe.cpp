/*
 * Reads what a process has cost from its /proc files: CPU from the stat line's utime and stime,
 * peak resident memory and context switches from status files. Each call reads afresh, and a
 * process that is gone gives 0 because the read finds no text.
 */
#include "process_probe.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {
namespace {

std::string ProcFolder(pid_t pid) { return "/proc/" + std::to_string(pid); }

// The value of a "Name:  value" line of a status file, 0 when missing.
long long StatusValue(const std::filesystem::path& status, const std::string& name) {
  std::ifstream in(status);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) return std::atoll(line.c_str() + name.size() + 1);
  return 0;
}

}  // namespace

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in(ProcFolder(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold blanks; the fields after its closing parenthesis are fixed.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // Skipping ") " makes the state field the first one read, numbered 3; utime and stime are fields
  // 14 and 15, in clock ticks.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) {
      stime = std::atoll(field.c_str());
      break;
    }
  }
  // For example, 250 ticks at 100 ticks per second give 2.5 s.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ProcessPeakKiB(pid_t pid) { return static_cast<long>(StatusValue(ProcFolder(pid) + "/status", "VmHWM")); }

long long ProcessWakeUps(pid_t pid) {
  long long total = 0;
  std::error_code ec;
  // Threads that have already ended are not counted, and an unreadable folder gives 0.
  for (const auto& task : std::filesystem::directory_iterator(ProcFolder(pid) + "/task", ec)) {
    total += StatusValue(task.path() / "status", "voluntary_ctxt_switches");
    total += StatusValue(task.path() / "status", "nonvoluntary_ctxt_switches");
  }
  return total;
}

}  // namespace bench
