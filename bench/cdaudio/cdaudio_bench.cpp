// Plays a minute of an audio CD image through the CD audio player (null sound output) and,
// at the same time, the same minute as a WAVE file through the reference player with its
// null output; prints the CPU time of both, their ratio (median over the pairs), and how
// long after Play the first sound is heard.
//
//   bench_cdaudio_playback [work-folder] [seconds] [pairs]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/sources/cdaudio/CdAudioPlayer.h"
#include "platform/audio/pcm_capture.h"
#include "platform/base/clock.h"
#include "platform/disc/drive_table.h"

extern char** environ;

namespace {
double Seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; }

double CpuOf(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

bool Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  setenv("MORVANE_AUDIO", "null", 0);
  const std::filesystem::path work =
      argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "morvane-bench-cdaudio";
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
  const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  std::filesystem::create_directories(work);
  const std::string raw = (work / "minute.bin").string(), wav = (work / "minute.wav").string();
  if (!Wait(Spawn({"sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-L", "-t", "raw", raw,
                   "synth", std::to_string(seconds), "sine", "300-3000", "vol", "0.5"})) ||
      !Wait(Spawn({"sox", "-q", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-L", "-t", "raw", raw, wav}))) {
    std::fprintf(stderr, "cannot make the media with sox\n");
    return 1;
  }
  std::ofstream(work / "minute.cue") << "FILE \"minute.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  setenv("MORVANE_DRIVES", (work / "drives.ini").c_str(), 1);
  if (!platform::disc::InsertVirtualDisc('V', work / "minute.cue")) return 1;

  std::vector<double> ratios, engineCpu, referenceCpu, startMs;
  for (int pair = 0; pair < pairs; ++pair) {
    platform::audio::StartPcmCapture();
    IVMPlayer* player = CreateCdAudioPlayer();
    if (!player || player->Open("disk:V:\\") != 0) {
      std::fprintf(stderr, "the CD audio player cannot open the image\n");
      return 1;
    }
    const double childrenBefore = CpuOf(RUSAGE_CHILDREN);
    const pid_t reference = Spawn({"mpv", "--no-config", "--ao=null", "--really-quiet", "--no-video", wav});
    const double selfBefore = CpuOf(RUSAGE_SELF);
    const std::uint64_t playAt = platform::MonotonicMilliseconds();
    player->Play(0);
    // A client asks for the position a few times a second.
    for (int state = kStatePlaying; state == kStatePlaying;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      int ms = 0, category = 0, code = 0;
      std::intptr_t param = 0;
      player->GetPosition(&ms);
      while (player->GetEvent(&category, &code, &param, 0) == 0)
        if (code == kEventEndOfMedia) state = 0;
    }
    const double engine = CpuOf(RUSAGE_SELF) - selfBefore;
    player->Release();
    const auto streams = platform::audio::StopPcmCapture();
    if (reference < 0 || !Wait(reference)) {
      std::fprintf(stderr, "mpv did not run (install it: scripts/install-deps.sh)\n");
      return 1;
    }
    const double mpv = CpuOf(RUSAGE_CHILDREN) - childrenBefore;
    const double start = streams.empty() ? -1 : double(streams.front().HeardAtMs(0)) - double(playAt);
    std::printf("pair %d: engine %.3f s CPU, mpv %.3f s CPU, ratio %.2f, first sound %.0f ms after Play\n", pair + 1,
                engine, mpv, mpv > 0 ? engine / mpv : 0, start);
    engineCpu.push_back(engine);
    referenceCpu.push_back(mpv);
    ratios.push_back(mpv > 0 ? engine / mpv : 0);
    startMs.push_back(start);
  }
  std::printf("%d s of audio, %d pair(s): engine %.3f s CPU, mpv %.3f s CPU (medians), ratio %.2f, first sound %.0f ms\n",
              seconds, pairs, Median(engineCpu), Median(referenceCpu), Median(ratios), Median(startMs));
  return 0;
}
