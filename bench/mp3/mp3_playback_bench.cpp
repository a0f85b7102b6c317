// Plays a 60 s, 128 kbit/s joint-stereo MP3 through the engine (null sound output, paced in
// real time) and with mpv's null output (`mpv --no-config --no-video --ao=null`), each as a
// whole process (this program's `--play` mode is ours), in interleaved pairs: CPU time and
// peak memory of each side, medians. The client asks for the position once a second, as the
// players do. Then measures the CPU of the engine's threads while it stays open between
// files (and the whole process's beside it). Exits 1 when a target is missed: the median of
// the paired CPU ratios at most 0.8, the idle engine under 0.1 % of a core.
//
//   bench_mp3_playback [work-folder] [seconds] [pairs]
//   bench_mp3_playback --play <file> <seconds>     (one playback, the measured process)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "engine/interface/ivm_player.h"
#include "platform/base/messages.h"

namespace {

constexpr int kEndOfMedia = 0x20007;

double Seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; }

double OwnCpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

bool Run(const std::vector<std::string>& args) { return bench::Run(args).ok; }

// Nanoseconds on the processor of each thread of this process, by thread id.
std::map<std::string, long long> ThreadCpu() {
  std::map<std::string, long long> cpu;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream stat(task.path() / "schedstat");
    long long ns = 0;
    if (stat >> ns) cpu[task.path().filename().string()] = ns;
  }
  return cpu;
}


// Plays the file to its end as a player would; the CPU seconds it took, or -1.
double PlayThroughEngine(IVMPlayer* player, const std::string& file, int seconds) {
  const double start = OwnCpu();
  if (player->Open(("file:" + file).c_str()) != 0 || player->Play(0) != 0) return -1;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds + 20);
  auto nextPosition = std::chrono::steady_clock::now();
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < limit) {
    if (std::chrono::steady_clock::now() >= nextPosition) {
      int ms = 0;
      player->GetPosition(&ms);
      nextPosition += std::chrono::seconds(1);
    }
    int category = 0, code = 0;
    std::intptr_t param = 0;
    if (player->GetEvent(&category, &code, &param, 250) == 0 && code == kEndOfMedia) ended = true;
  }
  player->Close(0);
  return ended ? OwnCpu() - start : -1;
}

// One playback as a process of its own: the engine from its creation to its release.
int PlayMode(const std::string& file, int seconds) {
  IVMPlayer* player = nullptr;
  if (CreateVMPlayer(&player) != 0 || player == nullptr) return 2;
  auto target = std::make_shared<platform::MessageQueueTarget>();
  const HWND window = platform::RegisterWindowTarget(target);
  player->SetNotifyWindow(window, WM_USER + 5, 0);
  const bool played = PlayThroughEngine(player, file, seconds) >= 0;
  target->DispatchPending();
  player->Release();
  platform::UnregisterWindowTarget(window);
  return played ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("MORVANE_AUDIO", "null", 0);
  if (argc == 4 && std::string(argv[1]) == "--play") return PlayMode(argv[2], std::max(5, std::atoi(argv[3])));
  const std::filesystem::path work = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "morvane-bench";
  const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 60;
  const int pairs = argc > 3 ? std::max(3, std::atoi(argv[3])) : 3;
  std::filesystem::create_directories(work);
  const std::string wav = (work / ("music-" + std::to_string(seconds) + ".wav")).string();
  const std::string mp3 = (work / ("music-" + std::to_string(seconds) + "-128j.mp3")).string();
  if (!std::filesystem::exists(mp3)) {
    std::printf("making %s\n", mp3.c_str());
    const std::string d = std::to_string(seconds);
    // Pink noise under two tones, the channels differing a little: joint stereo has work to do.
    if (!Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
              "anoisesrc=c=pink:r=44100:a=0.15:d=" + d, "-f", "lavfi", "-i", "sine=f=440:r=44100:d=" + d, "-f",
              "lavfi", "-i", "sine=f=1250:r=44100:d=" + d, "-filter_complex",
              "[0][1][2]amix=inputs=3,aformat=channel_layouts=stereo,aeval=val(0)|0.8*val(0)+0.2*sin(2*PI*330*t)",
              "-c:a", "pcm_s16le", wav}) ||
        !Run({"lame", "--quiet", "-b", "128", "-m", "j", wav, mp3})) {
      std::fprintf(stderr, "cannot make the test file (ffmpeg and lame are needed)\n");
      return 2;
    }
  }

  std::printf("MP3 playback of %d s, 128 kbit/s joint stereo: this program's --play mode against mpv\n", seconds);
  const bench::PairedComparison play =
      bench::ComparePairs({bench::SelfPath(), "--play", mp3, std::to_string(seconds)},
                          {"mpv", "--no-config", "--no-video", "--ao=null", "--really-quiet", mp3}, pairs);
  if (!play.ok) return 2;
  bench::PrintComparison("MP3 playback", "mpv", play);
  const double ratio = play.cpuRatio;

  IVMPlayer* player = nullptr;
  if (CreateVMPlayer(&player) != 0 || player == nullptr) {
    std::fprintf(stderr, "no engine\n");
    return 2;
  }
  auto target = std::make_shared<platform::MessageQueueTarget>();
  const HWND window = platform::RegisterWindowTarget(target);
  player->SetNotifyWindow(window, WM_USER + 5, 0);
  // A file played for a moment first, so the idle figure is that of an engine between files.
  if (player->Open(("file:" + mp3).c_str()) != 0 || player->Play(0) != 0) {
    std::fprintf(stderr, "cannot play %s\n", mp3.c_str());
    return 2;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  player->Close(0);
  target->DispatchPending();

  // Open between files: nothing plays, the disc watcher and the engine's threads wait.
  // The closed file's threads end first (a second is plenty); then the engine only waits.
  // The engine's cost is that of its threads; this thread (the client) sleeps meanwhile, and
  // the whole process's figure is printed beside it.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  constexpr int kIdleSeconds = 10;
  const std::string client = std::to_string(getpid());
  const auto threadsBefore = ThreadCpu();
  const double idleStart = OwnCpu();
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const double processPercent = (OwnCpu() - idleStart) / kIdleSeconds * 100;
  long long engineNs = 0;
  int engineThreads = 0;
  for (const auto& [id, ns] : ThreadCpu()) {
    if (id == client) continue;
    const auto was = threadsBefore.find(id);
    engineNs += ns - (was != threadsBefore.end() ? was->second : 0);
    ++engineThreads;
  }
  const double idlePercent = static_cast<double>(engineNs) / 1e9 / kIdleSeconds * 100;

  player->Release();
  platform::UnregisterWindowTarget(window);

  const bool playOk = ratio <= 0.8, idleOk = idlePercent < 0.1;
  std::printf("playback CPU ratio (median of %d pairs): %.2f (target at most 0.80)%s\n", pairs, ratio,
              playOk ? "" : "  MISSED");
  std::printf("idle engine between files: %.4f %% of a core over %d s in its %d threads (target under 0.1 %%)%s;"
              " the whole process, client included: %.4f %%\n",
              idlePercent, kIdleSeconds, engineThreads, idleOk ? "" : "  MISSED", processPercent);
  return playOk && idleOk ? 0 : 1;
}
