// Plays a minute of an audio CD image through the CD audio player (null sound output) and
// the same minute as a WAVE file through the reference player with its null output, each as
// a whole process (this program's `--play` mode is ours), in interleaved pairs: CPU time and
// peak memory of each side (medians), the median of the paired CPU ratios, and how long after
// Play the first sound is heard.
//
//   bench_cdaudio_playback [work-folder] [seconds] [pairs]
//   bench_cdaudio_playback --play <first-sound file>   (one playback of drive V:, measured)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "engine/sources/cdaudio/cd_audio_player.h"
#include "platform/audio/pcm_capture.h"
#include "platform/base/clock.h"
#include "platform/disc/drive_table.h"

namespace {

// Plays the disc in V: to its end as a client would; appends how long after Play the first
// sound was heard (ms) to `firstSoundFile`.
int PlayMode(const std::string& firstSoundFile) {
  platform::audio::StartPcmCapture();
  IVMPlayer* player = CreateCdAudioPlayer();
  if (!player || player->Open("disk:V:\\") != 0) {
    std::fprintf(stderr, "the CD audio player cannot open the image\n");
    return 1;
  }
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
  player->Release();
  const auto streams = platform::audio::StopPcmCapture();
  if (streams.empty()) return 1;
  std::ofstream(firstSoundFile, std::ios::app) << double(streams.front().HeardAtMs(0)) - double(playAt) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("MORVANE_AUDIO", "null", 0);
  if (argc == 3 && std::string(argv[1]) == "--play") return PlayMode(argv[2]);
  const std::filesystem::path work =
      argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "morvane-bench-cdaudio";
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
  const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  std::filesystem::create_directories(work);
  const std::string raw = (work / "minute.bin").string(), wav = (work / "minute.wav").string();
  if (!bench::Run({"sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-L", "-t", "raw", raw,
                   "synth", std::to_string(seconds), "sine", "300-3000", "vol", "0.5"}).ok ||
      !bench::Run({"sox", "-q", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed", "-L", "-t", "raw", raw, wav}).ok) {
    std::fprintf(stderr, "cannot make the media with sox\n");
    return 1;
  }
  std::ofstream(work / "minute.cue") << "FILE \"minute.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  setenv("MORVANE_DRIVES", (work / "drives.ini").c_str(), 1);
  if (!platform::disc::InsertVirtualDisc('V', work / "minute.cue")) return 1;

  const std::string firstSound = (work / "first-sound-ms.txt").string();
  std::filesystem::remove(firstSound);
  std::printf("%d s of audio CD: this program's --play mode against mpv playing the same WAVE\n", seconds);
  const bench::PairedComparison c = bench::ComparePairs(
      {bench::SelfPath(), "--play", firstSound}, {"mpv", "--no-config", "--ao=null", "--really-quiet", "--no-video", wav},
      pairs);
  if (!c.ok) {
    std::fprintf(stderr, "a run failed (mpv is installed by scripts/install-deps.sh)\n");
    return 1;
  }
  std::vector<double> startMs;
  std::ifstream in(firstSound);
  for (double ms = 0; in >> ms;) startMs.push_back(ms);
  bench::PrintComparison("CD audio playback", "mpv", c);
  std::printf("first sound %.0f ms after Play (median of %zu)\n", bench::Median(startMs), startMs.size());
  return 0;
}
