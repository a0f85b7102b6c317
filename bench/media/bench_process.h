// Child processes for the playback benchmark: run a program (no shell) and measure what it
// cost, and a private X server for the windowed runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace bench {

// One figure of both sides over the paired runs, and the paired ratios (ours / the reference).
struct Series {
  std::vector<double> ours, reference, ratio;
  void Add(double o, double r) {
    ours.push_back(o);
    reference.push_back(r);
    ratio.push_back(r > 0 ? o / r : 0);
  }
};

struct ProcessCost {
  bool ok = false;        // ran and exited with 0
  double cpuSeconds = 0;  // user + system, all its threads
  long peakKiB = 0;       // largest resident set of the program (VmHWM while it ran)
};

// Starts argv with extra "NAME=value" entries on top of this process's environment;
// 0 when it could not start. stdout and stderr go to /dev/null unless `quiet` is false.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}, bool quiet = true);
// Waits for all of them, reading each one's peak memory while it runs: the resource usage a
// parent gets counts the parent's own resident set at the time of the spawn as well.
std::vector<ProcessCost> WaitAll(const std::vector<pid_t>& pids);
inline ProcessCost Wait(pid_t pid) { return WaitAll({pid}).front(); }
inline ProcessCost Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
  return Wait(Start(argv, extraEnv));
}

double Median(std::vector<double> values);

// Whole processes compared the same way on both sides: `pairs` pairs run one after the other,
// the order swapped every pair (so neither side always runs on a warmer machine), each run's
// CPU time (all threads, user + system) and peak resident set; medians per side, and the
// medians of the paired CPU and wall-time ratios (ours / theirs). Prints every run. ok is false when a run
// failed.
struct PairedComparison {
  bool ok = false;
  double oursCpu = 0, theirsCpu = 0;      // seconds, medians
  double oursWall = 0, theirsWall = 0;    // seconds from start to end, medians
  double oursPeakMiB = 0, theirsPeakMiB = 0;
  double cpuRatio = 0, wallRatio = 0;     // medians of ours / theirs per pair
};
PairedComparison ComparePairs(const std::vector<std::string>& ours, const std::vector<std::string>& theirs, int pairs,
                              const std::vector<std::string>& extraEnv = {});
void PrintComparison(const char* what, const char* theirName, const PairedComparison& c);

// This program's own file, to run a mode of it as "our" process.
std::string SelfPath();

// An Xvfb server on a free display, ended with the object.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  bool Running() const { return pid_ > 0 && !display_.empty(); }
  const std::string& Display() const { return display_; }  // ":N"
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace bench
