/*
 * Runs child programs without a shell and measures them. Start spawns a program with stdin from
 * /dev/null and an environment merged from this process's and the caller's extra entries. WaitAll
 * polls every child every 20 ms: it samples its VmHWM from /proc and reaps it with wait4 to get
 * CPU time and exit status. ComparePairs builds on Start and Wait to time interleaved runs of two
 * commands and reduce them to medians, and XServer starts Xvfb and reads the display number it
 * reports through a pipe.
 */
#include "bench_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace bench {
namespace {

double Seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; }

// Every inherited entry whose "NAME=" prefix begins any of `extra` is dropped, then all of `extra`
// is appended, so an extra "MORVANE_AUDIO=null" replaces an inherited MORVANE_AUDIO=pulse rather
// than sitting beside it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const auto& x : extra) replaced = replaced || x.rfind(name, 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers point into `strings`, so they are valid only while it lives unchanged; the trailing
// nullptr ends the list as spawn requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, bool quiet) {
  std::vector<std::string> args = argv, env = EnvironmentWith(extraEnv);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // stdin always reads /dev/null, so a child can neither block on nor consume terminal input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // The two pointer vectors are temporaries that live to the end of this full expression, which
  // covers the spawn call.
  const int err = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, Pointers(args).data(), Pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn gives 0, which WaitAll treats as already finished with ok false.
  return err == 0 ? pid : 0;
}

// The program's own peak resident set so far (0 once it has exited).
long PeakKiB(pid_t pid) {
  // VmHWM is given in kB; atol skips the spaces after "VmHWM:" and stops at " kB". A process that
  // has exited lacks the line or the file, giving 0.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::vector<ProcessCost> WaitAll(const std::vector<pid_t>& pids) {
  std::vector<ProcessCost> costs(pids.size());
  std::vector<bool> done(pids.size());
  // Pids of 0 or below (a failed Start) start out done, so their cost stays zero with ok false.
  for (std::size_t i = 0; i < pids.size(); ++i) done[i] = pids[i] <= 0;
  while (std::find(done.begin(), done.end(), false) != done.end()) {
    for (std::size_t i = 0; i < pids.size(); ++i) {
      if (done[i]) continue;
      // Sampled before wait4 reaps the child, after which its /proc entry is gone; max keeps the
      // last real reading when a read returns 0.
      costs[i].peakKiB = std::max(costs[i].peakKiB, PeakKiB(pids[i]));
      int status = 0;
      rusage usage{};
      // WNOHANG returns 0 while the child still runs; on reaping, wait4 fills `usage` with that
      // child's own CPU time only.
      const pid_t got = wait4(pids[i], &status, WNOHANG, &usage);
      if (got == 0) continue;
      done[i] = true;
      // A result of -1 (wait4 failed) also ends the wait for this pid, but with ok false.
      costs[i].ok = got == pids[i] && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      costs[i].cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    }
    // The loop sleeps even after the last child is reaped, so reaping and return can lag the exit
    // by up to about two 20 ms periods.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return costs;
}

// Sorts a copy: {3,1,2} gives 2, {4,1,3,2} gives (2+3)/2 = 2.5, and an empty list gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t h = values.size() / 2;
  return values.size() % 2 ? values[h] : (values[h - 1] + values[h]) / 2;
}

PairedComparison ComparePairs(const std::vector<std::string>& ours, const std::vector<std::string>& theirs, int pairs,
                              const std::vector<std::string>& extraEnv) {
  PairedComparison result;
  std::vector<double> oursCpu, theirsCpu, oursWall, theirsWall, oursPeak, theirsPeak, ratios, wallRatios;
  // The wall time covers spawning, running and WaitAll's polling delay.
  const auto timed = [&](const std::vector<std::string>& argv, double* wall) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessCost cost = Wait(Start(argv, extraEnv));
    *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return cost;
  };
  for (int pair = 0; pair < pairs; ++pair) {
    ProcessCost a, b;
    double aWall = 0, bWall = 0;
    // Even pairs run ours first, odd pairs theirs first; with pairs = 3, ours goes first twice.
    if (pair % 2 == 0) {
      a = timed(ours, &aWall);
      b = timed(theirs, &bWall);
    } else {
      b = timed(theirs, &bWall);
      a = timed(ours, &aWall);
    }
    // One failed run abandons the whole comparison with ok false; the reference's CPU time must be
    // positive because it divides the ratio.
    if (!a.ok || !b.ok || b.cpuSeconds <= 0) {
      std::fprintf(stderr, "pair %d failed (ours %s, theirs %s)\n", pair + 1, a.ok ? "ok" : "failed", b.ok ? "ok" : "failed");
      return result;
    }
    oursCpu.push_back(a.cpuSeconds);
    theirsCpu.push_back(b.cpuSeconds);
    oursPeak.push_back(static_cast<double>(a.peakKiB) / 1024);
    theirsPeak.push_back(static_cast<double>(b.peakKiB) / 1024);
    // The median of per-pair ratios, such as 0.8, 1.1 and 0.9 giving 0.9, need not equal oursCpu /
    // theirsCpu.
    ratios.push_back(a.cpuSeconds / b.cpuSeconds);
    oursWall.push_back(aWall);
    theirsWall.push_back(bWall);
    wallRatios.push_back(bWall > 0 ? aWall / bWall : 0);
    std::printf("  pair %d (%s first): ours %.3f s CPU, %.2f s wall, %.1f MiB peak; theirs %.3f s CPU, %.2f s wall,"
                " %.1f MiB peak\n",
                pair + 1, pair % 2 == 0 ? "ours" : "theirs", a.cpuSeconds, aWall, oursPeak.back(), b.cpuSeconds, bWall,
                theirsPeak.back());
  }
  result.ok = true;
  result.oursCpu = Median(oursCpu);
  result.theirsCpu = Median(theirsCpu);
  result.oursPeakMiB = Median(oursPeak);
  result.theirsPeakMiB = Median(theirsPeak);
  result.cpuRatio = Median(ratios);
  result.oursWall = Median(oursWall);
  result.theirsWall = Median(theirsWall);
  result.wallRatio = Median(wallRatios);
  return result;
}

void PrintComparison(const char* what, const char* theirName, const PairedComparison& c) {
  std::printf("%s, whole processes (medians): ours %.3f s CPU, %.2f s wall, %.1f MiB peak; %s %.3f s CPU, %.2f s wall,"
              " %.1f MiB peak; CPU ratio %.2f, wall ratio %.2f\n",
              what, c.oursCpu, c.oursWall, c.oursPeakMiB, theirName, c.theirsCpu, c.theirsWall, c.theirsPeakMiB,
              c.cpuRatio, c.wallRatio);
}

// On error read_symlink sets `error` and returns an empty path, so the result is then an empty
// string.
std::string SelfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

XServer::XServer() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The read end keeps O_CLOEXEC, so Xvfb holds only fd 3, where -displayfd makes it write the
  // number.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // -displayfd 3 (dup2 clears close-on-exec)
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
  const int err = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, Pointers(args).data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, read returns end-of-file once Xvfb exits, instead of
  // blocking.
  close(fds[1]);
  if (err != 0) {
    pid_ = 0;
    close(fds[0]);
    return;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // Without a number Running() stays false, though pid_ is set and the destructor still stops the
  // server.
  if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
  if (pid_ <= 0) return;
  // waitpid after SIGTERM reaps the server, so no zombie remains.
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace bench
