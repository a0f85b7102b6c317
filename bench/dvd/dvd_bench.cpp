// Plays 60 s of a DVD title through CDvdPlayer (null sound) and with the reference player
// on the same image, each as a whole process (this program's `--play` mode is ours), in
// interleaved pairs: CPU time, wall time and peak memory of each side, medians, and the
// median of the paired CPU ratios. Then measures chapter jumps while playing: the time from
// PlayChapter to the new chapter's first picture being due on the clock (the player's
// chapter notification is timed by the pictures).
//
//   bench_dvd_playback [work-folder] [seconds] [nowindow] [pairs=N]
//   bench_dvd_playback --play <work-folder> <seconds> [nowindow]   (one playback, measured)
//
// With a window (run it under xvfb-run) the reference draws with --vo=x11, ours into a Qt
// window; "nowindow" compares against --vo=null without any window.
#include <QApplication>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "engine/interface/player_types.h"
#include "engine/sources/dvd/dvd_player.h"
#include "platform/disc/drive_table.h"

extern char** environ;

namespace {

bool Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A PAL DVD image: one title of `seconds`, chapters every 10 s, MPEG-2 and AC-3.
bool MakeDisc(const std::filesystem::path& work, int seconds, const std::string& iso) {
  const std::string mpg = (work / "title.mpg").string(), folder = (work / "disc").string();
  std::string chapters = "0";
  for (int s = 10; s < seconds; s += 10) chapters += "," + std::to_string(s);
  if (!Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
            "testsrc2=size=720x576:rate=25:duration=" + std::to_string(seconds), "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds), "-target", "pal-dvd",
            "-aspect", "4:3", mpg}))
    return false;
  std::filesystem::remove_all(folder);
  const std::string xml = (work / "disc.xml").string();
  if (FILE* f = std::fopen(xml.c_str(), "w")) {
    std::fprintf(f,
                 "<dvdauthor dest=\"%s\"><vmgm/><titleset><titles><video format=\"pal\"/><pgc>"
                 "<vob file=\"%s\" chapters=\"%s\"/><post>exit;</post></pgc></titles></titleset></dvdauthor>\n",
                 folder.c_str(), mpg.c_str(), chapters.c_str());
    std::fclose(f);
  }
  setenv("VIDEO_FORMAT", "PAL", 1);
  return Run({"sh", "-c", "dvdauthor -x '" + xml + "' >/dev/null 2>&1"}) &&
         Run({"genisoimage", "-quiet", "-dvd-video", "-V", "BENCH", "-o", iso, folder});
}

struct Pump {
  IVMPlayer* player;
  int chapter = 0;
  int state = 0;
  void Events() {
    int category = 0, code = 0;
    std::intptr_t param = 0;
    while (player->GetEvent(&category, &code, &param, 0) == kPlayerOk) {
      if (code == kEventStateChanged) state = static_cast<int>(param);
    }
    player->GetChapterInfo(0, nullptr, &chapter);
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  }
};

// The disc in virtual drive X: (set up by the parent), played from the title's start to the
// end of the program.
int PlayMode(int seconds) {
  ComPtr<CDvdPlayer> player(new CDvdPlayer());
  Pump pump{player.Get()};
  if (player->Open("disk:X:\\") != kPlayerOk) return 1;
  player->SetVideoRect(0, 0, 768, 576);  // a window of the disc's shape (without one: no effect)
  player->Play(0);
  player->PlayChapter(0, 1, 1);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds + 30);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    pump.Events();
  } while (pump.state != kStateStopped && std::chrono::steady_clock::now() < limit);
  return pump.state == kStateStopped ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("MORVANE_AUDIO", "null", 0);
  const bool playMode = argc >= 4 && std::string(argv[1]) == "--play";
  const int first = playMode ? 2 : 1;  // the work folder's argument
  bool window = true;
  int pairs = 3;
  for (int i = first + 2; i < argc; ++i) {
    const std::string arg = argv[i];
    window = window && arg != "nowindow";
    if (arg.rfind("pairs=", 0) == 0) pairs = std::max(1, std::atoi(arg.c_str() + 6));
  }
  if (!window) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::unique_ptr<QApplication> app = window ? std::make_unique<QApplication>(argc, argv) : nullptr;
  const std::filesystem::path work =
      argc > first ? argv[first] : std::filesystem::temp_directory_path() / "morvane-dvd-bench";
  const int seconds = argc > first + 1 ? std::atoi(argv[first + 1]) : 60;
  const std::filesystem::path drives = work / "drives.ini";
  setenv("MORVANE_DRIVES", drives.c_str(), 1);
  setenv("MORVANE_CONFIG_DIR", work.c_str(), 1);
  if (playMode) return PlayMode(seconds);

  std::filesystem::create_directories(work);
  const std::string iso = (work / ("title-" + std::to_string(seconds) + ".iso")).string();
  if (!std::filesystem::exists(iso) && !MakeDisc(work, seconds, iso)) {
    std::fprintf(stderr, "cannot make the disc (ffmpeg, dvdauthor, genisoimage)\n");
    return 1;
  }
  if (!platform::disc::InsertVirtualDisc('X', iso)) return 1;

  std::vector<std::string> ours = {bench::SelfPath(), "--play", work.string(), std::to_string(seconds)};
  if (!window) ours.push_back("nowindow");
  // It stays at the end of the disc's program: the run ends with the title.
  const std::vector<std::string> theirs = {"mpv", "--no-config", "--really-quiet", "--ao=null",
                                           window ? "--vo=x11" : "--vo=null", "--end=" + std::to_string(seconds),
                                           "dvd://", "--dvd-device=" + iso};
  std::printf("disc: %s (%d s title, 720x576 MPEG-2 + AC-3)%s\n", iso.c_str(), seconds, window ? ", with a window" : "");
  const bench::PairedComparison playback = bench::ComparePairs(ours, theirs, pairs);
  if (!playback.ok) {
    std::fprintf(stderr, "a playback failed\n");
    return 1;
  }
  bench::PrintComparison("DVD playback", "mpv", playback);

  // Chapter jumps while playing.
  std::vector<double> jumps;
  {
    ComPtr<CDvdPlayer> player(new CDvdPlayer());
    Pump pump{player.Get()};
    player->Open("disk:X:\\");
    player->Play(0);
    player->PlayChapter(0, 1, 1);
    const int chapters = std::max(1, (seconds - 1) / 10 + 1);
    for (int i = 0; i < 20 && chapters > 1; ++i) {
      pump.Events();
      const int target = pump.chapter % chapters + 1;  // the next chapter, the first after the last
      const auto t0 = std::chrono::steady_clock::now();
      player->PlayChapter(0, 1, target);
      do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pump.Events();
      } while (pump.chapter != target && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5));
      jumps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      pump.Events();
    }
    player->Close(0);
  }
  std::sort(jumps.begin(), jumps.end());

  std::printf("our playback CPU: %.2fx the reference's (limit 1.0x, aim 0.7x)\n", playback.cpuRatio);
  if (!jumps.empty())
    std::printf("chapter jump:         median %.1f ms, max %.1f ms over %zu jumps (limit 200 ms median)\n",
                jumps[jumps.size() / 2], jumps.back(), jumps.size());
  return playback.cpuRatio <= 1.0 && (jumps.empty() || jumps[jumps.size() / 2] < 200.0) ? 0 : 2;
}
