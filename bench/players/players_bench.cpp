// The players as a user starts them, against mpv started beside them on the same generated
// file, in paired runs (both programs of a pair run at the same time, so they meet the same
// load; who starts first alternates from pair to pair):
//   - VarnAmp playing a 192 kbit/s MP3 against `mpv --no-video`: CPU seconds (user + system
//     of the whole process, read from /proc after the same number of seconds on both sides)
//     and peak resident memory;
//   - VarnPlayer and VarnAmp open with nothing to play against `mpv --idle --force-window`:
//     wake-ups per second (context switches of all threads);
//   - the time from starting VarnAmp with the MP3 until its window is mapped against mpv
//     with `--force-window=immediate` (one program at a time);
// mpv's windows use its X11 output (`--vo=x11`), the kind of drawing our windows do.
//   - VarnPlayer playing a 1280 x 720 H.264 clip against `mpv --vo=x11`: peak memory and CPU.
// Every program runs on one Xvfb server (the display in DISPLAY when --display is given, else
// a private one), sound goes to the null output (MORVANE_AUDIO=null, mpv --ao=null), and
// each start has fresh settings and a private runtime folder.
//
//   bench_players [--work DIR] [--seconds N] [--pairs N] [--display :N] [--only cpu|idle|start|video]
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
constexpr double kPlaybackCpuLimit = 0.8, kStartLimit = 1.0, kMemoryLimit = 1.0, kIdleWakeUpLimit = 1.0;
constexpr int kIdleSettleSeconds = 5, kIdleSeconds = 10;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Setup {
  fs::path work;
  std::string display;
  int seconds = 30;
  int pairs = 5;
  int runs = 0;  // starts so far, for fresh folders
};

// A program to start: its words and the environment it gets on top of ours.
struct Command {
  std::vector<std::string> argv;
  std::vector<std::string> env;
};

// Fresh settings and runtime folders for one start, shared by nothing else.
std::vector<std::string> FreshEnvironment(Setup& setup) {
  const fs::path run = setup.work / "runs" / std::to_string(++setup.runs);
  fs::remove_all(run);
  fs::create_directories(run / "config");
  fs::create_directories(run / "runtime");
  fs::permissions(run / "runtime", fs::perms::owner_all);
  return {"DISPLAY=" + setup.display,       "QT_QPA_PLATFORM=xcb",
          "MORVANE_AUDIO=null",             "MORVANE_CONFIG_DIR=" + (run / "config" / "morvane").string(),
          "XDG_CONFIG_HOME=" + (run / "config").string(), "XDG_RUNTIME_DIR=" + (run / "runtime").string()};
}

pid_t Launch(Setup& setup, const Command& command) {
  std::vector<std::string> env = FreshEnvironment(setup);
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

// Figures of one side over the pairs, and the paired ratios.
struct Series {
  std::vector<double> ours, mpv, ratio;
  void Add(double o, double m) {
    ours.push_back(o);
    mpv.push_back(m);
    ratio.push_back(m > 0 ? o / m : 0);
  }
};

// Prints the medians; `limit` 0 is a figure without a target.
bool Report(const char* what, const Series& s, double limit, const char* unit) {
  const double ratio = Median(s.ratio);
  const bool met = limit <= 0 || ratio <= limit;
  std::printf("  %-34s ours %9.3f %s, mpv %9.3f %s: %.2fx", what, Median(s.ours), unit, Median(s.mpv), unit, ratio);
  if (limit > 0) std::printf(" (target at most %.2fx) %s", limit, met ? "ok" : "MISSED");
  std::printf("\n");
  return met;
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

// Both programs run for the same seconds; CPU and peak memory are read from /proc while both
// still run. False when one of them ended early.
bool PlayPair(Setup& setup, int pair, const Command& ours, const Command& mpv, Series& cpu, Series& memory) {
  const bool oursFirst = pair % 2 == 0;
  pid_t o = 0, m = 0;
  if (oursFirst) o = Launch(setup, ours);
  m = Launch(setup, mpv);
  if (!oursFirst) o = Launch(setup, ours);
  std::this_thread::sleep_for(std::chrono::seconds(setup.seconds));
  const bool ran = Alive(o) && Alive(m);
  const double oCpu = bench::ProcessCpuSeconds(o), mCpu = bench::ProcessCpuSeconds(m);
  const long oPeak = bench::ProcessPeakKiB(o), mPeak = bench::ProcessPeakKiB(m);
  Stop(o);
  Stop(m);
  if (!ran) return false;
  cpu.Add(oCpu, mCpu);
  memory.Add(oPeak / 1024.0, mPeak / 1024.0);
  std::printf("    pair %d: CPU ours %.2f s mpv %.2f s (%.2fx), peak memory ours %.1f MiB mpv %.1f MiB\n", pair + 1, oCpu,
              mCpu, mCpu > 0 ? oCpu / mCpu : 0, oPeak / 1024.0, mPeak / 1024.0);
  std::fflush(stdout);
  return true;
}

bool MeasurePlayback(Setup& setup, const char* title, const Command& ours, const Command& mpv, bool checkCpu,
                     bool checkMemory, bool* met) {
  std::printf("%s, %d s per run, %d pairs\n", title, setup.seconds, setup.pairs);
  Series cpu, memory;
  for (int pair = 0; pair < setup.pairs; ++pair)
    if (!PlayPair(setup, pair, ours, mpv, cpu, memory)) {
      std::fprintf(stderr, "a program ended before its time\n");
      return false;
    }
  *met &= Report("CPU (user + system):", cpu, checkCpu ? kPlaybackCpuLimit : 0, "s  ");
  *met &= Report("peak resident memory:", memory, checkMemory ? kMemoryLimit : 0, "MiB");
  return true;
}

bool MeasureIdle(Setup& setup, bool* met) {
  std::printf("idle with a window and nothing to play, %d s after %d s to settle, %d rounds\n", kIdleSeconds,
              kIdleSettleSeconds, setup.pairs);
  std::vector<double> amp, player, mpv;
  for (int round = 0; round < setup.pairs; ++round) {
    const pid_t a = Launch(setup, {{VARNAMP_PROGRAM}, {}});
    const pid_t p = Launch(setup, {{VARNPLAYER_PROGRAM}, {}});
    const pid_t m = Launch(setup, {{"mpv", "--idle", "--force-window=yes", "--vo=x11", "--ao=null"}, {}});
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
  for (const auto& [name, values] : {std::pair{"VarnAmp", &amp}, std::pair{"VarnPlayer", &player}}) {
    const bool ok = Median(*values) <= kIdleWakeUpLimit;
    std::printf("  %-34s %.2f wake-ups/s (mpv with a window %.2f/s; target at most %.1f/s) %s\n",
                (std::string(name) + " idle:").c_str(), Median(*values), Median(mpv), kIdleWakeUpLimit,
                ok ? "ok" : "MISSED");
    *met &= ok;
  }
  return true;
}

// Milliseconds from the start until the program's window is mapped; negative when it is not.
double TimeToMap(Setup& setup, bench::WindowMapWatch& watch, const Command& command) {
  const auto start = Clock::now();
  const pid_t pid = Launch(setup, command);
  Clock::time_point mapped;
  const bool seen = watch.WaitForMap(pid, std::chrono::seconds(20), &mapped);
  Stop(pid);
  return seen ? std::chrono::duration<double, std::milli>(mapped - start).count() : -1;
}

bool MeasureStart(Setup& setup, const std::string& mp3, bool* met) {
  std::printf("start until the window is mapped (one program at a time), %d pairs\n", setup.pairs);
  bench::WindowMapWatch watch(setup.display);
  if (!watch.Connected()) {
    std::fprintf(stderr, "cannot watch the display\n");
    return false;
  }
  const Command ours{{VARNAMP_PROGRAM, mp3}, {}};
  const Command mpv{{"mpv", "--force-window=immediate", "--vo=x11", "--ao=null", mp3}, {}};
  Series start;
  for (int pair = 0; pair < setup.pairs; ++pair) {
    double o = 0, m = 0;
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == (pair % 2 == 0))
        o = TimeToMap(setup, watch, ours);
      else
        m = TimeToMap(setup, watch, mpv);
    }
    if (o < 0 || m < 0) {
      std::fprintf(stderr, "no window was mapped (%s)\n", o < 0 ? "ours" : "mpv");
      return false;
    }
    start.Add(o, m);
    std::printf("    pair %d: VarnAmp %.0f ms, mpv %.0f ms\n", pair + 1, o, m);
    std::fflush(stdout);
  }
  *met &= Report("VarnAmp window mapped after:", start, kStartLimit, "ms ");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Setup setup;
  setup.work = fs::temp_directory_path() / "morvane-bench";
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--work") setup.work = value;
    else if (flag == "--seconds") setup.seconds = std::max(5, std::atoi(value.c_str()));
    else if (flag == "--pairs") setup.pairs = std::max(1, std::atoi(value.c_str()));
    else if (flag == "--display") setup.display = value;
    else if (flag == "--only") only = value;
    else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 1;
    }
  }
  fs::create_directories(setup.work);
  std::unique_ptr<bench::XServer> server;
  if (setup.display.empty()) {
    server = std::make_unique<bench::XServer>();
    if (!server->Running()) {
      std::fprintf(stderr, "cannot start Xvfb\n");
      return 1;
    }
    setup.display = server->Display();
  }
  std::printf("display %s (Xvfb), null sound output on both sides\n", setup.display.c_str());
  // The files play longer than a run, so both sides still play when they are measured.
  const std::string mp3 = MakeMp3(setup, setup.seconds + 15);
  const std::string clip = only.empty() || only == "video" ? MakeH264(setup, setup.seconds + 15) : std::string();
  if (mp3.empty() || ((only.empty() || only == "video") && clip.empty())) {
    std::fprintf(stderr, "cannot make the test files (ffmpeg with libx264, lame)\n");
    return 1;
  }
  bool met = true, ran = true;
  const auto wanted = [&](const char* name) { return only.empty() || only == name; };
  if (ran && wanted("cpu"))
    ran = MeasurePlayback(setup, "VarnAmp playing a 192 kbit/s MP3 against mpv --no-video",
                          {{VARNAMP_PROGRAM, mp3}, {}}, {{"mpv", "--no-video", "--ao=null", mp3}, {}}, true, false,
                          &met);
  if (ran && wanted("idle")) ran = MeasureIdle(setup, &met);
  if (ran && wanted("start")) ran = MeasureStart(setup, mp3, &met);
  if (ran && wanted("video"))
    ran = MeasurePlayback(setup, "VarnPlayer playing 1280x720 H.264 + AAC against mpv --vo=x11",
                          {{VARNPLAYER_PROGRAM, clip}, {}}, {{"mpv", "--vo=x11", "--ao=null", clip}, {}}, false, true,
                          &met);
  std::fflush(stdout);
  if (!ran) return 1;
  return met ? 0 : 2;
}
