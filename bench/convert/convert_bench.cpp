// Conversion cost against the ffmpeg command line: DIV4 + MP3 AVI, MP3 and WAVE from a 60 s
// PAL clip. Both sides are whole processes (this program's `--job` mode is ours), run in
// `rounds` interleaved pairs; medians of wall and CPU time, peak memory, and the medians of
// the paired ratios are printed.
//   bench_convert [clip or ""] [rounds]
//   bench_convert --job <0 AVI | 1 MP3 | 2 WAVE> <source> <target>   (one conversion, measured)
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

#include "bench_process.h"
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

bool RunJob(CConverter& job, const std::string& source, const std::string& target) {
  auto queue = std::make_shared<platform::MessageQueueTarget>();
  HWND window = platform::RegisterWindowTarget(queue);
  job.SetSource(source.c_str());
  job.SetTarget(target.c_str());
  job.SetNotifyWindow(window, 0x8001, 0);
  job.Start();
  bool done = false, failed = false;
  while (!done) {
    platform::Message m;
    queue->Take(&m, 100);
    int category = 0, code = 0;
    std::intptr_t param = 0;
    while (job.GetEvent(&category, &code, &param))
      if (category != Warning) {
        done = true;
        if (category == Error) {
          failed = true;
          std::fprintf(stderr, "job failed: %#x\n", code);
        }
      }
  }
  job.Stop();
  platform::UnregisterWindowTarget(window);
  return !failed;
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


std::vector<BYTE> Mp3Format() {
  for (auto& f : StandardAudioFormats(WAVE_FORMAT_MPEGLAYER3)) {
    const WAVEFORMATEX h = WaveHeaderOf(f.format);
    if (h.nSamplesPerSec == 44100 && h.nChannels == 2 && h.nAvgBytesPerSec == 16000) return f.format;
  }
  return {};
}

// One conversion as a process of its own.
int JobMode(int kind, const std::string& source, const std::string& target) {
  const std::vector<BYTE> mp3 = Mp3Format();
  const auto* mp3Format = reinterpret_cast<const WAVEFORMATEX*>(mp3.data());
  ::setenv("MORVANE_DRIVES", (std::filesystem::temp_directory_path() / "morvane-bench-convert" / "drives.ini").c_str(), 0);
  if (kind == 0) {
    VideoCompressorSelection div4{MakeFourCC('D', 'I', 'V', '4'), nullptr, 0};
    AviJobParams aviParams{&div4, mp3Format, 10000};
    CAviConverter job;
    job.SetParams(&aviParams, sizeof aviParams);
    return RunJob(job, source, target) ? 0 : 1;
  }
  if (kind == 1) {
    Mp3JobParams mp3Params{mp3Format};
    CMp3Converter job;
    job.SetParams(&mp3Params, sizeof mp3Params);
    return RunJob(job, source, target) ? 0 : 1;
  }
  CWavConverter job;
  return RunJob(job, source, target) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  if (argc == 5 && std::string(argv[1]) == "--job") return JobMode(std::atoi(argv[2]), argv[3], argv[4]);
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
  for (const Source& source : sources) {
    std::printf("source: %s (%s)\n", source.name, source.ours.c_str());
    for (int k = 0; k < 3; ++k) {
      std::vector<std::string> command = kinds[k].reference;
      std::replace(command.begin(), command.end(), std::string("<source>"), source.reference);
      const char* ext = k == 0 ? ".avi" : k == 1 ? ".mp3" : ".wav";
      std::fflush(stdout);
      const bench::PairedComparison c =
          bench::ComparePairs({bench::SelfPath(), "--job", std::to_string(k), source.ours, ours + ext}, command, rounds);
      if (!c.ok) return 2;
      bench::PrintComparison(kinds[k].name, "ffmpeg", c);
      std::printf("  limit %.1fx; files %.1f / %.1f MB\n", kinds[k].limit,
                  static_cast<double>(std::filesystem::file_size(ours + ext)) / 1e6,
                  static_cast<double>(std::filesystem::file_size(theirs + ext)) / 1e6);
      over += c.wallRatio > kinds[k].limit || c.cpuRatio > kinds[k].limit;
    }
  }
  return over == 0 ? 0 : 1;
}
