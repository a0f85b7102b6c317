// Conversion cost against the ffmpeg command line, side by side in one run: DIV4 + MP3 AVI,
// MP3 and WAVE from a 60 s PAL clip. Each pair runs `rounds` times; medians of wall and CPU
// time and their ratios are printed.
//   bench_convert [clip or ""] [rounds]
// Without a clip, a 60 s 352x288 25 fps MPEG-1 program stream with MPEG audio is made first,
// and the same clip as a Video CD image (vcdimager) in a virtual drive E: of a private
// drives.ini: our jobs read "E:\MPEGAV\AVSEQ01.DAT" through the drive, the reference reads
// the clip the image was made from.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "converter/jobs/converter.h"
#include "platform/base/messages.h"
#include "platform/disc/drive_table.h"
#include "platform/media/codecs/audio_codecs.h"

extern char** environ;

namespace {

struct Cost {
  double wall = 0, cpu = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double SelfCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

Cost RunCommand(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  std::fflush(stdout);  // our lines before the child's
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  rusage u{};
  wait4(pid, &status, 0, &u);
  Cost c;
  c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  c.cpu = Seconds(u.ru_utime) + Seconds(u.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "reference failed: %s\n", args.back().c_str());
  return c;
}

Cost RunJob(CConverter& job, const std::string& source, const std::string& target) {
  auto queue = std::make_shared<platform::MessageQueueTarget>();
  HWND window = platform::RegisterWindowTarget(queue);
  job.SetSource(source.c_str());
  job.SetTarget(target.c_str());
  job.SetNotifyWindow(window, 0x8001, 0);
  const double cpu0 = SelfCpu();
  const auto start = std::chrono::steady_clock::now();
  job.Start();
  bool done = false;
  while (!done) {
    platform::Message m;
    queue->Take(&m, 100);
    int category = 0, code = 0;
    std::intptr_t param = 0;
    while (job.GetEvent(&category, &code, &param))
      if (category != Warning) {
        done = true;
        if (category == Error) std::fprintf(stderr, "job failed: %#x\n", code);
      }
  }
  Cost c;
  c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  job.Stop();
  c.cpu = SelfCpu() - cpu0;
  platform::UnregisterWindowTarget(window);
  return c;
}

// A PAL Video CD of `clip` (made again from it as a Video CD stream) in virtual drive E:.
// The Video CD stream is returned for the reference; empty when the image cannot be made.
std::string MountVideoCd(const std::string& clip, const std::filesystem::path& folder) {
  const std::string vcdClip = (folder / "pal60-vcd.mpg").string(), cue = (folder / "pal60.cue").string();
  if (!std::filesystem::exists(cue)) {
    std::printf("making %s\n", cue.c_str());
    RunCommand({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", clip, "-target", "pal-vcd", vcdClip});
    RunCommand({"vcdimager", "-t", "vcd2", "-l", "BENCH", "-c", cue, "-b", (folder / "pal60.bin").string(), vcdClip});
  }
  ::setenv("MORVANE_DRIVES", (folder / "drives.ini").c_str(), 1);
  if (!std::filesystem::exists(cue) || !platform::disc::InsertVirtualDisc('E', cue)) return {};
  return vcdClip;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<BYTE> Mp3Format() {
  for (auto& f : StandardAudioFormats(WAVE_FORMAT_MPEGLAYER3)) {
    const WAVEFORMATEX h = WaveHeaderOf(f.format);
    if (h.nSamplesPerSec == 44100 && h.nChannels == 2 && h.nAvgBytesPerSec == 16000) return f.format;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  const auto folder = std::filesystem::temp_directory_path() / "morvane-bench-convert";
  std::filesystem::create_directories(folder);
  const bool own = argc <= 1 || !*argv[1];
  std::string clip = own ? (folder / "pal60.mpg").string() : argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  if (own && !std::filesystem::exists(clip)) {
    std::printf("making %s\n", clip.c_str());
    RunCommand({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                "testsrc2=s=352x288:r=25:d=60", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=60",
                "-c:v", "mpeg1video", "-b:v", "1150k", "-c:a", "mp2", "-b:a", "224k", "-f", "mpeg", clip});
  }
  const std::vector<BYTE> mp3 = Mp3Format();
  const auto* mp3Format = reinterpret_cast<const WAVEFORMATEX*>(mp3.data());
  VideoCompressorSelection div4{MakeFourCC('D', 'I', 'V', '4'), nullptr, 0};
  AviJobParams aviParams{&div4, mp3Format, 10000};
  Mp3JobParams mp3Params{mp3Format};

  struct Kind {
    const char* name;
    double limit;
    std::vector<std::string> reference;
  };
  const std::string ours = (folder / "ours").string(), theirs = (folder / "reference").string();
  auto with = [&](std::vector<std::string> extra, const std::string& ext) {
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", "<source>"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(theirs + ext);
    return args;
  };
  const Kind kinds[] = {
      {"DIV4+MP3 AVI", 1.2,
       with({"-c:v", "msmpeg4", "-vtag", "DIV4", "-q:v", "2", "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100", "-ac", "2"},
            ".avi")},
      {"MP3", 1.2, with({"-vn", "-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100", "-ac", "2"}, ".mp3")},
      {"WAVE", 2.0, with({"-vn", "-c:a", "pcm_s16le"}, ".wav")},
  };
  int over = 0;
  struct Source {
    const char* name;
    std::string ours, reference;
  };
  std::vector<Source> sources = {{"MPEG-1 PS", clip, clip}};
  if (own) {
    const std::string vcdClip = MountVideoCd(clip, folder);
    if (vcdClip.empty())
      std::fprintf(stderr, "no Video CD image (vcdimager missing?): Video CD run left out\n");
    else
      sources.push_back({"Video CD E:", "E:\\MPEGAV\\AVSEQ01.DAT", vcdClip});
  }
  std::printf("%-14s %10s %10s %10s %10s %8s %8s %6s\n", "conversion", "wall", "ref wall", "cpu", "ref cpu", "wall x", "cpu x",
              "limit");
  for (const Source& source : sources) {
    std::printf("source: %s (%s)\n", source.name, source.ours.c_str());
    for (int k = 0; k < 3; ++k) {
      std::vector<std::string> command = kinds[k].reference;
      std::replace(command.begin(), command.end(), std::string("<source>"), source.reference);
      std::vector<double> wall, refWall, cpu, refCpu;
      for (int r = 0; r < rounds; ++r) {
        Cost reference = RunCommand(command);
        Cost mine;
        if (k == 0) {
          CAviConverter job;
          job.SetParams(&aviParams, sizeof aviParams);
          mine = RunJob(job, source.ours, ours + ".avi");
        } else if (k == 1) {
          CMp3Converter job;
          job.SetParams(&mp3Params, sizeof mp3Params);
          mine = RunJob(job, source.ours, ours + ".mp3");
        } else {
          CWavConverter job;
          mine = RunJob(job, source.ours, ours + ".wav");
        }
        wall.push_back(mine.wall);
        cpu.push_back(mine.cpu);
        refWall.push_back(reference.wall);
        refCpu.push_back(reference.cpu);
      }
      const double wx = Median(wall) / Median(refWall), cx = Median(cpu) / Median(refCpu);
      const char* ext = k == 0 ? ".avi" : k == 1 ? ".mp3" : ".wav";
      std::printf("%-14s %9.2fs %9.2fs %9.2fs %9.2fs %7.2fx %7.2fx %5.1fx   files %.1f / %.1f MB\n", kinds[k].name,
                  Median(wall), Median(refWall), Median(cpu), Median(refCpu), wx, cx, kinds[k].limit,
                  static_cast<double>(std::filesystem::file_size(ours + ext)) / 1e6,
                  static_cast<double>(std::filesystem::file_size(theirs + ext)) / 1e6);
      over += wx > kinds[k].limit || cx > kinds[k].limit;
    }
  }
  return over == 0 ? 0 : 1;
}
