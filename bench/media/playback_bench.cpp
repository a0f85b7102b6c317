// Video playback against the reference player (mpv), side by side in one run: CPU time and
// peak memory of playing a 1280 x 720, 25 fps clip in real time with null sound, with a window
// on a private X server and with no video output, and exact seeks while paused. Two clips are
// made with ffmpeg from a test pattern: MPEG-4 Part 2 + PCM in AVI, and H.264 + AAC in MP4
// with 10 s between key frames. Each round runs our player and the reference at the same
// time (CPU and memory) or one after the other (seeks); the figures are medians over rounds.
//
//   bench_media_playback [--work DIR] [--seconds N] [--rounds N] [--seeks N] [--clip mpeg4|h264]
//   bench_media_playback --seek FILE [SEEKS]   (our seeks alone, for a profiler)
//   bench_media_playback --first-seeks RUNS [--settle MS] [--work DIR] [--seconds N]
//     (the first two far seeks after opening the H.264 clip, the first at once or MS after
//     the opening picture, each run in a fresh process on both sides, paired, medians)
//
// Exit code: 0 when every target is met, 2 when one is missed, 1 when something cannot run.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_process.h"
#include "graph_player.h"
#include "mpv_seek.h"

namespace {

using bench::Median;

struct Clip {
  std::string name;       // "mpeg4", "h264"
  std::string label;
  std::string extension;
  std::vector<std::string> codecArgs;
  double seekLimitMs;     // absolute limit on our median (0: none)
  double seekLimitRatio;  // limit against the reference's median (0: none)
};

const std::vector<Clip>& Clips() {
  static const std::vector<Clip> clips = {
      {"mpeg4", "MPEG-4 Part 2 + PCM (AVI)", "avi", {"-c:v", "mpeg4", "-q:v", "4", "-c:a", "pcm_s16le"}, 30.0, 0},
      {"h264", "H.264 + AAC (MP4), 10 s between key frames", "mp4",
       {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "250", "-keyint_min", "250", "-sc_threshold", "0", "-c:a", "aac",
        "-b:a", "128k"},
       0, 1.0},
  };
  return clips;
}

// Target ratios against the reference player.
constexpr double kWindowCpuLimit = 0.6, kNoWindowCpuLimit = 0.75, kMemoryLimit = 0.8;


std::string MakeClip(const Clip& clip, const std::filesystem::path& work, int seconds) {
  const std::string path = (work / ("clip720-" + clip.name + "-" + std::to_string(seconds) + "." + clip.extension)).string();
  if (std::filesystem::exists(path)) return path;
  std::printf("making %s\n", path.c_str());
  std::fflush(stdout);
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                   "testsrc2=size=1280x720:rate=25:duration=" + std::to_string(seconds), "-f", "lavfi",
                                   "-i", "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds)};
  args.insert(args.end(), clip.codecArgs.begin(), clip.codecArgs.end());
  const std::string partial = path + ".part." + clip.extension;
  args.push_back(partial);
  if (!bench::Run(args).ok) return {};
  std::filesystem::rename(partial, path);
  return path;
}

using bench::Series;

struct ClipFigures {
  Series cpuWindow, cpuNoWindow, memWindow, memNoWindow, seek;
};

bool CheckLimit(const char* what, const Series& s, double limit, const char* unit) {
  const double ratio = Median(s.ratio);
  const bool met = ratio <= limit;
  std::printf("  %-26s ours %8.2f %s, mpv %8.2f %s: %.2fx (limit %.2fx) %s\n", what, Median(s.ours), unit,
              Median(s.reference), unit, ratio, limit, met ? "ok" : "MISSED");
  return met;
}

int Bench(const std::filesystem::path& work, int seconds, int rounds, int seeks, const std::string& only,
          const std::string& self) {
  std::filesystem::create_directories(work);
  bench::XServer x;
  if (!x.Running()) {
    std::fprintf(stderr, "cannot start Xvfb\n");
    return 1;
  }
  const std::vector<std::string> ourEnv = {"MORVANE_AUDIO=null", "DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb"};
  const std::vector<std::string> mpvEnv = {"DISPLAY=" + x.Display()};
  bool allMet = true;
  for (const Clip& clip : Clips()) {
    if (!only.empty() && only != clip.name) continue;
    const std::string file = MakeClip(clip, work, seconds);
    if (file.empty()) {
      std::fprintf(stderr, "cannot make the %s clip (ffmpeg with libx264?)\n", clip.name.c_str());
      return 1;
    }
    ClipFigures f;
    for (int round = 0; round < rounds; ++round) {
      for (bool window : {true, false}) {
        const pid_t ours = bench::Start({self, "--play", file, window ? "window" : "nowindow"}, ourEnv);
        const pid_t mpv = bench::Start({"mpv", "--no-config", "--ao=null", window ? "--vo=x11" : "--vo=null", file}, mpvEnv);
        const std::vector<bench::ProcessCost> costs = bench::WaitAll({ours, mpv});
        const bench::ProcessCost &o = costs[0], &m = costs[1];
        if (!o.ok || !m.ok) {
          std::fprintf(stderr, "%s playback failed (%s)\n", clip.name.c_str(), !o.ok ? "ours" : "mpv");
          return 1;
        }
        (window ? f.cpuWindow : f.cpuNoWindow).Add(o.cpuSeconds, m.cpuSeconds);
        (window ? f.memWindow : f.memNoWindow).Add(o.peakKiB / 1024.0, m.peakKiB / 1024.0);
        std::printf("%s round %d %-8s CPU ours %.2f s mpv %.2f s, peak memory ours %.1f MiB mpv %.1f MiB\n",
                    clip.name.c_str(), round + 1, window ? "window" : "no video", o.cpuSeconds, m.cpuSeconds,
                    o.peakKiB / 1024.0, m.peakKiB / 1024.0);
        std::fflush(stdout);
      }
      std::mt19937 random(static_cast<unsigned>(round + 1));
      std::uniform_real_distribution<double> pick(0.5, seconds - 1.0);
      std::vector<double> targets(static_cast<std::size_t>(seeks));
      for (double& t : targets) t = pick(random);
      std::vector<double> ours, mpv;
      // Alternate who goes first, so that neither always meets the colder disk cache.
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == (round % 2 == 0))
          ours = bench::TimeGraphSeeks(file, targets);
        else
          mpv = bench::TimeMpvSeeks({file}, targets, (work / ("mpv-ipc-" + std::to_string(getpid()))).string());
      }
      if (ours.empty() || mpv.empty()) {
        std::fprintf(stderr, "%s seeks failed (%s)\n", clip.name.c_str(), ours.empty() ? "ours" : "mpv");
        return 1;
      }
      f.seek.Add(Median(ours), Median(mpv));
      std::printf("%s round %d seek     median ours %.1f ms (max %.1f) mpv %.1f ms (max %.1f) over %d seeks\n",
                  clip.name.c_str(), round + 1, Median(ours), *std::max_element(ours.begin(), ours.end()), Median(mpv),
                  *std::max_element(mpv.begin(), mpv.end()), seeks);
      std::fflush(stdout);
    }
    std::printf("%s: %s, %d s 1280x720 25 fps; medians of %d paired rounds\n", clip.name.c_str(), clip.label.c_str(),
                seconds, rounds);
    allMet &= CheckLimit("CPU, window (X11):", f.cpuWindow, kWindowCpuLimit, "s  ");
    allMet &= CheckLimit("CPU, no video output:", f.cpuNoWindow, kNoWindowCpuLimit, "s  ");
    allMet &= CheckLimit("peak memory, window:", f.memWindow, kMemoryLimit, "MiB");
    allMet &= CheckLimit("peak memory, no video:", f.memNoWindow, kMemoryLimit, "MiB");
    if (clip.seekLimitRatio > 0) allMet &= CheckLimit("exact seek, paused:", f.seek, clip.seekLimitRatio, "ms ");
    if (clip.seekLimitMs > 0) {
      const double median = Median(f.seek.ours);
      const bool met = median < clip.seekLimitMs;
      std::printf("  %-26s ours %8.2f ms , mpv %8.2f ms : %.2fx (limit %.0f ms) %s\n", "exact seek, paused:", median,
                  Median(f.seek.reference), Median(f.seek.ratio), clip.seekLimitMs, met ? "ok" : "MISSED");
      allMet &= met;
    }
    std::fflush(stdout);
  }
  return allMet ? 0 : 2;
}

// The first far seeks after opening, each run a fresh process on both sides (one-time costs
// of the first seek show only there), one after the other, the order swapped every run.
int FirstSeeks(const std::filesystem::path& work, int seconds, int runs, int settleMs, const std::string& self) {
  std::filesystem::create_directories(work);
  const Clip& clip = Clips().back();
  const std::string file = MakeClip(clip, work, seconds);
  if (file.empty()) return 1;
  const std::string result = (work / ("first-seeks-" + std::to_string(getpid()))).string();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> pick(seconds * 0.5, seconds - 1.0);
  Series first, second;
  for (int run = 0; run < runs; ++run) {
    const std::vector<double> targets = {pick(random), pick(random)};
    std::vector<double> ours, mpv;
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == (run % 2 == 0)) {
        std::filesystem::remove(result);
        bench::Run({self, "--seek-at", file, result, std::to_string(targets[0]), std::to_string(targets[1]),
                    std::to_string(settleMs)},
                   {"MORVANE_AUDIO=null"});
        if (FILE* in = std::fopen(result.c_str(), "r")) {
          for (double ms = 0; std::fscanf(in, "%lf", &ms) == 1;) ours.push_back(ms);
          std::fclose(in);
        }
      } else {
        mpv = bench::TimeMpvSeeks({file}, targets, (work / ("mpv-ipc-" + std::to_string(getpid()))).string(), settleMs);
      }
    }
    if (ours.size() != 2 || mpv.size() != 2) {
      std::fprintf(stderr, "run %d failed (%s)\n", run + 1, ours.size() != 2 ? "ours" : "mpv");
      return 1;
    }
    first.Add(ours[0], mpv[0]);
    second.Add(ours[1], mpv[1]);
    std::printf("run %2d to %5.1f s, %5.1f s: first ours %7.1f ms mpv %7.1f ms, second ours %7.1f ms mpv %7.1f ms\n",
                run + 1, targets[0], targets[1], ours[0], mpv[0], ours[1], mpv[1]);
    std::fflush(stdout);
  }
  std::filesystem::remove(result);
  std::printf("%s, %d s 1280x720 25 fps; first seek %d ms after the opening picture; medians of %d paired runs\n",
              clip.label.c_str(), seconds, settleMs, runs);
  std::printf("  first seek after opening:  ours %7.1f ms, mpv %7.1f ms: %.2fx\n", Median(first.ours),
              Median(first.reference), Median(first.ratio));
  std::printf("  second seek:               ours %7.1f ms, mpv %7.1f ms: %.2fx\n", Median(second.ours),
              Median(second.reference), Median(second.ratio));
  return 0;
}

// One run of FirstSeeks on our side: the seek times, one a line, into `result`.
int SeekAt(const std::string& file, const std::string& result, const std::vector<double>& targets, int settleMs) {
  const std::vector<double> ours = bench::TimeGraphSeeks(file, targets, settleMs);
  if (ours.empty()) return 1;
  FILE* out = std::fopen(result.c_str(), "w");
  if (!out) return 1;
  for (double ms : ours) std::fprintf(out, "%.3f\n", ms);
  return std::fclose(out) == 0 ? 0 : 1;
}

// Our exact seeks alone, to the same kind of random targets, with their median.
int SeekOnly(const std::string& file, int seeks) {
  setenv("MORVANE_AUDIO", "null", 1);
  const double seconds = bench::DurationSeconds(file);
  if (seconds < 2) return 1;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> pick(0.5, seconds - 1.0);
  std::vector<double> targets(static_cast<std::size_t>(std::max(seeks, 1)));
  for (double& t : targets) t = pick(random);
  const std::vector<double> ours = bench::TimeGraphSeeks(file, targets);
  if (ours.empty()) return 1;
  std::printf("seek median %.1f ms (max %.1f) over %zu seeks\n", Median(ours), *std::max_element(ours.begin(), ours.end()),
              ours.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--play") == 0)
    return bench::PlayThroughGraph(argc, argv, argv[2], std::strcmp(argv[3], "window") == 0);
  if (argc >= 3 && std::strcmp(argv[1], "--seek") == 0) return SeekOnly(argv[2], argc >= 4 ? std::atoi(argv[3]) : 100);
  if (argc == 7 && std::strcmp(argv[1], "--seek-at") == 0)
    return SeekAt(argv[2], argv[3], {std::atof(argv[4]), std::atof(argv[5])}, std::atoi(argv[6]));
  int firstSeekRuns = 0;
  if (argc >= 3 && std::strcmp(argv[1], "--first-seeks") == 0) {
    firstSeekRuns = std::max(1, std::atoi(argv[2]));
    argc -= 2;
    argv += 2;
  }
  setenv("MORVANE_AUDIO", "null", 1);
  std::filesystem::path work = std::filesystem::temp_directory_path() / "morvane-bench";
  int seconds = 60, rounds = 3, seeks = 25, settleMs = 0;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--work") work = value;
    else if (flag == "--seconds") seconds = std::max(5, std::atoi(value.c_str()));
    else if (flag == "--rounds") rounds = std::max(1, std::atoi(value.c_str()));
    else if (flag == "--seeks") seeks = std::max(1, std::atoi(value.c_str()));
    else if (flag == "--clip") only = value;
    else if (flag == "--settle") settleMs = std::max(0, std::atoi(value.c_str()));
    else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 1;
    }
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  if (firstSeekRuns > 0) return FirstSeeks(work, seconds, firstSeekRuns, settleMs, self);
  return Bench(work, seconds, rounds, seeks, only, self);
}
