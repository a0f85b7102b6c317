// The players as a user starts them, against mpv started beside them on the same generated
// file, in paired runs (both programs of a pair run at the same time, so they meet the same
// load; who starts first alternates from pair to pair). One row per figure, each the median
// of the pairs' ratios (ours / mpv):
//   - VarnAmp playing a 192 kbit/s MP3 against `mpv --no-video`: CPU of steady playback (from
//     --steady-from seconds to the end of the run) with the CPU its X server spent meanwhile;
//     each side has an X server of its own, so the server's work is told apart;
//   - VarnAmp's start until its window is mapped against mpv with `--force-window=immediate`
//     (one program at a time);
//   - VarnPlayer and VarnAmp open with nothing to play against `mpv --idle --force-window`:
//     wake-ups per second (context switches of all threads);
//   - VarnPlayer playing a 1280 x 720 H.264 + AAC clip against `mpv --vo=x11`: CPU and peak
//     memory of the whole process;
//   - a client of libVPlayer.so alone (bench_engine_client: no window, no Qt) playing the same
//     clip against `mpv --vo=null`: peak memory (and CPU, without a target).
// mpv's windows use its X11 output, the kind of drawing our windows do. Every program runs on
// an Xvfb server (one per side, private; or the display given), sound goes to the null output
// (MORVANE_AUDIO=null, mpv --ao=null), and each start has fresh settings and runtime folders.
// CPU is user + system time of the whole process (all threads) from /proc.
//
//   bench_players [--work DIR] [--seconds N] [--steady-from S] [--pairs N] [--display :N]
//                 [--only amp|start|idle|video|client] [--varnamp PROGRAM] [--varnplayer PROGRAM]
//
// Exit code: 0 when every target is met, 2 when one is missed, 1 when something cannot run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "process_probe.h"
#include "window_map_watch.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Targets against mpv (ratios) and for idle wake-ups (per second).
constexpr double kAmpCpuLimit = 0.8, kVideoCpuLimit = 0.6, kStartLimit = 1.0, kMemoryLimit = 1.0,
                 kIdleWakeUpLimit = 1.0;
constexpr int kIdleSettleSeconds = 5, kIdleSeconds = 10;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The X servers the programs run on: the display given, or one private server per side.
class Displays {
 public:
  explicit Displays(const std::string& given) : given_(given) {}
  bool Start() {
    if (!given_.empty()) return true;
    for (auto& server : servers_) {
      server = std::make_unique<bench::XServer>();
      if (!server->Running()) return false;
    }
    return true;
  }
  // Side 0 is ours, 1 mpv's.
  std::string Display(int side) const { return given_.empty() ? servers_[side]->Display() : given_; }
  // The server's process, 0 when the display was given (its work is then not ours to count).
  pid_t Server(int side) const { return given_.empty() ? servers_[side]->Pid() : 0; }

 private:
  std::string given_;
  std::unique_ptr<bench::XServer> servers_[2];
};

// One row of the summary: the medians; `limit` 0 is a figure without a target.
struct Row {
  std::string what, unit;
  double ours = 0, mpv = 0, ratio = 0, limit = 0;
  bool absolute = false;  // a value with a limit of its own, not a ratio against mpv
  bool Met() const { return limit <= 0 || (absolute ? ours <= limit : ratio <= limit); }
};

struct Setup {
  fs::path work;
  int seconds = 30;
  int steadyFrom = 10;
  int pairs = 5;
  int runs = 0;  // starts so far, for fresh folders
  std::string varnamp = VARNAMP_PROGRAM;        // another build's, to compare two builds
  std::string varnplayer = VARNPLAYER_PROGRAM;  // likewise
  std::vector<Row> rows;
};

// A program to start: its words and the environment it gets on top of ours.
struct Command {
  std::vector<std::string> argv;
  std::vector<std::string> env;
};

// Fresh settings and runtime folders for one start, shared by nothing else.
std::vector<std::string> FreshEnvironment(Setup& setup, const std::string& display) {
  const fs::path run = setup.work / "runs" / std::to_string(++setup.runs);
  fs::remove_all(run);
  fs::create_directories(run / "config");
  fs::create_directories(run / "runtime");
  fs::permissions(run / "runtime", fs::perms::owner_all);
  return {"DISPLAY=" + display,
          "QT_QPA_PLATFORM=xcb",
          "MORVANE_AUDIO=null",
          "MORVANE_CONFIG_DIR=" + (run / "config" / "morvane").string(),
          "XDG_CONFIG_HOME=" + (run / "config").string(),
          "XDG_RUNTIME_DIR=" + (run / "runtime").string()};
}

pid_t Launch(Setup& setup, const Command& command, const std::string& display) {
  std::vector<std::string> env = FreshEnvironment(setup, display);
  env.insert(env.end(), command.env.begin(), command.env.end());
  return bench::Start(command.argv, env);
}

// Ends a program this benchmark started (SIGTERM, then SIGKILL after 5 s) and reaps it.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto limit = Clock::now() + std::chrono::seconds(5);
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (Clock::now() > limit) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Alive(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

bool RunTool(const std::vector<std::string>& argv) { return bench::Run(argv).ok; }

double ServerCpu(pid_t server) { return server > 0 ? bench::ProcessCpuSeconds(server) : 0; }

using bench::Series;

void AddRow(Setup& setup, const std::string& what, const Series& s, double limit, const std::string& unit) {
  setup.rows.push_back({what, unit, Median(s.ours), Median(s.reference), Median(s.ratio), limit, false});
}

void PrintRows(const std::vector<Row>& rows) {
  std::printf("\nsummary (medians of %s):\n", "the pairs; ratios are medians of the paired ratios");
  for (const Row& r : rows) {
    if (r.absolute) {
      std::printf("  %-52s ours %9.3f %-4s (mpv %.3f)  target at most %.2f %s  %s\n", r.what.c_str(), r.ours,
                  r.unit.c_str(), r.mpv, r.limit, r.unit.c_str(), r.Met() ? "ok" : "MISSED");
      continue;
    }
    std::printf("  %-52s ours %9.3f %-4s mpv %9.3f %-4s %5.2fx", r.what.c_str(), r.ours, r.unit.c_str(), r.mpv,
                r.unit.c_str(), r.ratio);
    if (r.limit > 0) std::printf("  target at most %.2fx  %s", r.limit, r.Met() ? "ok" : "MISSED");
    std::printf("\n");
  }
}

std::string MakeMp3(const Setup& setup, int seconds) {
  const std::string d = std::to_string(seconds);
  const std::string wav = (setup.work / ("music-" + d + ".wav")).string();
  const std::string mp3 = (setup.work / ("music-" + d + "-192.mp3")).string();
  if (fs::exists(mp3)) return mp3;
  std::printf("making %s\n", mp3.c_str());
  std::fflush(stdout);
  // Pink noise under two tones, the channels differing a little.
  if (!RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                "anoisesrc=c=pink:r=44100:a=0.15:d=" + d, "-f", "lavfi", "-i", "sine=f=440:r=44100:d=" + d, "-f",
                "lavfi", "-i", "sine=f=1250:r=44100:d=" + d, "-filter_complex",
                "[0][1][2]amix=inputs=3,aformat=channel_layouts=stereo,aeval=val(0)|0.8*val(0)+0.2*sin(2*PI*330*t)",
                "-c:a", "pcm_s16le", wav}) ||
      !RunTool({"lame", "--quiet", "-b", "192", wav, mp3 + ".part"}))
    return {};
  fs::rename(mp3 + ".part", mp3);
  fs::remove(wav);
  return mp3;
}

std::string MakeH264(const Setup& setup, int seconds) {
  const std::string d = std::to_string(seconds);
  const std::string clip = (setup.work / ("clip720-h264-" + d + ".mp4")).string();
  if (fs::exists(clip)) return clip;
  std::printf("making %s\n", clip.c_str());
  std::fflush(stdout);
  if (!RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                "testsrc2=size=1280x720:rate=25:duration=" + d, "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=44100:duration=" + d, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                "aac", "-b:a", "128k", "-f", "mp4", clip + ".part"}))
    return {};
  fs::rename(clip + ".part", clip);
  return clip;
}

// What one program of a pair cost.
struct RunFigures {
  double cpu = 0;        // whole process at the end of the run, seconds
  double steadyCpu = 0;  // from --steady-from to the end, seconds
  double steadyX = 0;    // its X server's CPU over the same span, seconds
  double peakMiB = 0;
};

// Both programs run for the same seconds, each on its own display; CPU and peak memory are
// read from /proc while both still run. False when one of them ended early.
bool PlayPair(Setup& setup, const Displays& displays, int pair, const Command& ours, const Command& mpv,
              RunFigures* o, RunFigures* m) {
  const Command* commands[2] = {&ours, &mpv};
  pid_t pids[2] = {0, 0};
  const int first = pair % 2;  // who starts first alternates
  for (int k = 0; k < 2; ++k) {
    const int side = (first + k) % 2;
    pids[side] = Launch(setup, *commands[side], displays.Display(side));
  }
  RunFigures* figures[2] = {o, m};
  double cpu0[2] = {}, x0[2] = {};
  std::this_thread::sleep_for(std::chrono::seconds(setup.steadyFrom));
  for (int side = 0; side < 2; ++side) {
    cpu0[side] = bench::ProcessCpuSeconds(pids[side]);
    x0[side] = ServerCpu(displays.Server(side));
  }
  std::this_thread::sleep_for(std::chrono::seconds(setup.seconds - setup.steadyFrom));
  const bool ran = Alive(pids[0]) && Alive(pids[1]);
  for (int side = 0; side < 2; ++side) {
    RunFigures& f = *figures[side];
    f.cpu = bench::ProcessCpuSeconds(pids[side]);
    f.steadyCpu = f.cpu - cpu0[side];
    f.steadyX = ServerCpu(displays.Server(side)) - x0[side];
    f.peakMiB = static_cast<double>(bench::ProcessPeakKiB(pids[side])) / 1024.0;
  }
  Stop(pids[0]);
  Stop(pids[1]);
  return ran;
}

// Runs the pairs; `report` prints a pair and adds its figures.
bool RunPairs(Setup& setup, const Displays& displays, const Command& ours, const Command& mpv,
              const std::function<void(int pair, const RunFigures&, const RunFigures&)>& report) {
  for (int pair = 0; pair < setup.pairs; ++pair) {
    RunFigures o, m;
    if (!PlayPair(setup, displays, pair, ours, mpv, &o, &m)) {
      std::fprintf(stderr, "a program ended before its time\n");
      return false;
    }
    report(pair, o, m);
    std::fflush(stdout);
  }
  return true;
}

bool MeasureAudioPlayer(Setup& setup, const Displays& displays, const std::string& mp3) {
  std::printf("VarnAmp playing a 192 kbit/s MP3 against mpv --no-video, %d s per run, steady from %d s, %d pairs\n",
              setup.seconds, setup.steadyFrom, setup.pairs);
  Series steady, whole, memory;
  const bool ran = RunPairs(
      setup, displays, {{setup.varnamp, mp3}, {}}, {{"mpv", "--no-video", "--ao=null", mp3}, {}},
      [&](int pair, const RunFigures& o, const RunFigures& m) {
        steady.Add(o.steadyCpu + o.steadyX, m.steadyCpu + m.steadyX);
        whole.Add(o.cpu, m.cpu);
        memory.Add(o.peakMiB, m.peakMiB);
        std::printf("    pair %d: steady ours %.3f s + X %.3f s, mpv %.3f s + X %.3f s (%.2fx); whole run ours %.2f s,"
                    " mpv %.2f s\n",
                    pair + 1, o.steadyCpu, o.steadyX, m.steadyCpu, m.steadyX, steady.ratio.back(), o.cpu, m.cpu);
      });
  if (!ran) return false;
  AddRow(setup, "VarnAmp steady MP3 CPU with its X server's", steady, kAmpCpuLimit, "s");
  AddRow(setup, "VarnAmp MP3 whole run CPU", whole, 0, "s");
  AddRow(setup, "VarnAmp MP3 peak memory", memory, 0, "MiB");
  return true;
}

bool MeasureVideoPlayer(Setup& setup, const Displays& displays, const std::string& clip) {
  std::printf("VarnPlayer playing 1280x720 H.264 + AAC against mpv --vo=x11, %d s per run, %d pairs\n", setup.seconds,
              setup.pairs);
  Series cpu, memory, steady, server;
  const bool ran = RunPairs(setup, displays, {{setup.varnplayer, clip}, {}},
                            {{"mpv", "--vo=x11", "--ao=null", clip}, {}},
                            [&](int pair, const RunFigures& o, const RunFigures& m) {
                              cpu.Add(o.cpu, m.cpu);
                              memory.Add(o.peakMiB, m.peakMiB);
                              steady.Add(o.steadyCpu, m.steadyCpu);
                              server.Add(o.steadyX, m.steadyX);
                              std::printf("    pair %d: CPU ours %.2f s mpv %.2f s (%.2fx), steady %.2f s / %.2f s,"
                                          " peak memory ours %.1f MiB mpv %.1f MiB\n",
                                          pair + 1, o.cpu, m.cpu, cpu.ratio.back(), o.steadyCpu, m.steadyCpu,
                                          o.peakMiB, m.peakMiB);
                            });
  if (!ran) return false;
  AddRow(setup, "VarnPlayer 720p H.264 CPU (window)", cpu, kVideoCpuLimit, "s");
  AddRow(setup, "VarnPlayer 720p H.264 peak memory (window)", memory, kMemoryLimit, "MiB");
  AddRow(setup, "VarnPlayer 720p H.264 steady CPU", steady, 0, "s");
  AddRow(setup, "VarnPlayer 720p H.264 steady X server CPU", server, 0, "s");
  return true;
}

bool MeasureEngineClient(Setup& setup, const Displays& displays, const std::string& clip) {
  std::printf("a libVPlayer.so client without a window playing 1280x720 H.264 + AAC against mpv --vo=null, %d s per"
              " run, %d pairs\n",
              setup.seconds, setup.pairs);
  Series cpu, memory;
  const bool ran = RunPairs(setup, displays, {{ENGINE_CLIENT_PROGRAM, VPLAYER_LIBRARY, clip}, {}},
                            {{"mpv", "--vo=null", "--ao=null", clip}, {}},
                            [&](int pair, const RunFigures& o, const RunFigures& m) {
                              cpu.Add(o.cpu, m.cpu);
                              memory.Add(o.peakMiB, m.peakMiB);
                              std::printf("    pair %d: CPU ours %.2f s mpv %.2f s, peak memory ours %.1f MiB mpv"
                                          " %.1f MiB (%.2fx)\n",
                                          pair + 1, o.cpu, m.cpu, o.peakMiB, m.peakMiB, memory.ratio.back());
                            });
  if (!ran) return false;
  AddRow(setup, "libVPlayer.so client peak memory (no window)", memory, kMemoryLimit, "MiB");
  AddRow(setup, "libVPlayer.so client CPU (no window)", cpu, 0, "s");
  return true;
}

bool MeasureIdle(Setup& setup, const Displays& displays) {
  std::printf("idle with a window and nothing to play, %d s after %d s to settle, %d rounds\n", kIdleSeconds,
              kIdleSettleSeconds, setup.pairs);
  std::vector<double> amp, player, mpv;
  for (int round = 0; round < setup.pairs; ++round) {
    const pid_t a = Launch(setup, {{setup.varnamp}, {}}, displays.Display(0));
    const pid_t p = Launch(setup, {{setup.varnplayer}, {}}, displays.Display(0));
    const pid_t m =
        Launch(setup, {{"mpv", "--idle", "--force-window=yes", "--vo=x11", "--ao=null"}, {}}, displays.Display(1));
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSettleSeconds));
    const long long a0 = bench::ProcessWakeUps(a), p0 = bench::ProcessWakeUps(p), m0 = bench::ProcessWakeUps(m);
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const bool ran = Alive(a) && Alive(p) && Alive(m);
    const double aw = static_cast<double>(bench::ProcessWakeUps(a) - a0) / kIdleSeconds;
    const double pw = static_cast<double>(bench::ProcessWakeUps(p) - p0) / kIdleSeconds;
    const double mw = static_cast<double>(bench::ProcessWakeUps(m) - m0) / kIdleSeconds;
    Stop(a);
    Stop(p);
    Stop(m);
    if (!ran) {
      std::fprintf(stderr, "an idle program ended\n");
      return false;
    }
    amp.push_back(aw);
    player.push_back(pw);
    mpv.push_back(mw);
    std::printf("    round %d: VarnAmp %.1f/s, VarnPlayer %.1f/s, mpv %.1f/s\n", round + 1, aw, pw, mw);
    std::fflush(stdout);
  }
  setup.rows.push_back({"VarnAmp idle wake-ups", "/s", Median(amp), Median(mpv), 0, kIdleWakeUpLimit, true});
  setup.rows.push_back({"VarnPlayer idle wake-ups", "/s", Median(player), Median(mpv), 0, kIdleWakeUpLimit, true});
  return true;
}

// Milliseconds from the start until the program's window is mapped; negative when it is not.
double TimeToMap(Setup& setup, bench::WindowMapWatch& watch, const Command& command, const std::string& display) {
  const auto start = Clock::now();
  const pid_t pid = Launch(setup, command, display);
  Clock::time_point mapped;
  const bool seen = watch.WaitForMap(pid, std::chrono::seconds(20), &mapped);
  Stop(pid);
  return seen ? std::chrono::duration<double, std::milli>(mapped - start).count() : -1;
}

bool MeasureStart(Setup& setup, const Displays& displays, const std::string& mp3) {
  std::printf("start until the window is mapped (one program at a time), %d pairs\n", setup.pairs);
  const std::string display = displays.Display(0);
  bench::WindowMapWatch watch(display);
  if (!watch.Connected()) {
    std::fprintf(stderr, "cannot watch the display\n");
    return false;
  }
  const Command ours{{setup.varnamp, mp3}, {}};
  const Command mpv{{"mpv", "--force-window=immediate", "--vo=x11", "--ao=null", mp3}, {}};
  Series start;
  for (int pair = 0; pair < setup.pairs; ++pair) {
    double o = 0, m = 0;
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == (pair % 2 == 0))
        o = TimeToMap(setup, watch, ours, display);
      else
        m = TimeToMap(setup, watch, mpv, display);
    }
    if (o < 0 || m < 0) {
      std::fprintf(stderr, "no window was mapped (%s)\n", o < 0 ? "ours" : "mpv");
      return false;
    }
    start.Add(o, m);
    std::printf("    pair %d: VarnAmp %.0f ms, mpv %.0f ms\n", pair + 1, o, m);
    std::fflush(stdout);
  }
  AddRow(setup, "VarnAmp window mapped after", start, kStartLimit, "ms");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Setup setup;
  setup.work = fs::temp_directory_path() / "morvane-bench";
  std::string only, display;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--work") setup.work = value;
    else if (flag == "--seconds") setup.seconds = std::max(5, std::atoi(value.c_str()));
    else if (flag == "--steady-from") setup.steadyFrom = std::max(1, std::atoi(value.c_str()));
    else if (flag == "--pairs") setup.pairs = std::max(1, std::atoi(value.c_str()));
    else if (flag == "--display") display = value;
    else if (flag == "--only") only = value;
    else if (flag == "--varnamp") setup.varnamp = value;
    else if (flag == "--varnplayer") setup.varnplayer = value;
    else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 1;
    }
  }
  setup.steadyFrom = std::min(setup.steadyFrom, setup.seconds - 1);
  fs::create_directories(setup.work);
  Displays displays(display);
  if (!displays.Start()) {
    std::fprintf(stderr, "cannot start Xvfb\n");
    return 1;
  }
  std::printf("displays %s and %s (Xvfb), null sound output on both sides\n", displays.Display(0).c_str(),
              displays.Display(1).c_str());
  const auto wanted = [&](const char* name) { return only.empty() || only == name; };
  // The files play longer than a run, so both sides still play when they are measured.
  const std::string mp3 = MakeMp3(setup, setup.seconds + 15);
  const bool needClip = wanted("video") || wanted("client");
  const std::string clip = needClip ? MakeH264(setup, setup.seconds + 15) : std::string();
  if (mp3.empty() || (needClip && clip.empty())) {
    std::fprintf(stderr, "cannot make the test files (ffmpeg with libx264, lame)\n");
    return 1;
  }
  bool ran = true;
  if (ran && wanted("amp")) ran = MeasureAudioPlayer(setup, displays, mp3);
  if (ran && wanted("start")) ran = MeasureStart(setup, displays, mp3);
  if (ran && wanted("idle")) ran = MeasureIdle(setup, displays);
  if (ran && wanted("video")) ran = MeasureVideoPlayer(setup, displays, clip);
  if (ran && wanted("client")) ran = MeasureEngineClient(setup, displays, clip);
  PrintRows(setup.rows);
  std::fflush(stdout);
  if (!ran) return 1;
  return std::all_of(setup.rows.begin(), setup.rows.end(), [](const Row& r) { return r.Met(); }) ? 0 : 2;
}
