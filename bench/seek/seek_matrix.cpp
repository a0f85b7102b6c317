// Exact seeks while paused against the reference player (mpv, --hr-seek=yes), in every kind
// of medium the players open: H.264 in MP4, MPEG-4 Part 2 in AVI, MPEG-2 and MPEG-1 program
// streams, H.264 in a transport stream, a DVD title and a Video CD track (60 s each, made
// here from a test pattern). Both sides run as whole processes of their own, one after the
// other, the order swapped every round: ours through the engine's player for the medium
// (SetPosition to the new picture presented), mpv through its IPC ("seek ... absolute+exact"
// to "playback-restart").
//  - Median seek: per round, one process each seeks to the same 25 random targets; the figure
//    is the median over rounds of the per-round medians, and of their ratios. Our medians for
//    targets in the first and the last third of the medium show whether the cost grows with
//    the place.
//    mpv seeks exactly only when its demultiplexer lands before the key frame that precedes
//    the target: in the program and transport streams (FFmpeg seeks them by a search on time
//    stamps, which lands on any packet, and the decoder then waits for the next key frame) it
//    is told to seek one key-frame distance and three pictures earlier
//    (--hr-seek-demuxer-offset); then it decodes from the key frame before the target, as ours
//    does. Every one of its seeks is checked: the picture it shows is saved after the timing
//    and read by the stamp the test pattern puts on each picture; a row where one lay more
//    than a picture's time from the target is reported as not comparable.
//  - First seek: per run, a fresh process each opens the medium and seeks far (into its second
//    half) once the opening picture is there, at once and 1.5 s later; medians over runs of
//    the paired figures.
//
//   bench_seek_matrix [--work DIR] [--rounds N] [--seeks N] [--first-runs N] [--rows a,b,...]
//   bench_seek_matrix --ours KIND ADDRESS RESULT SETTLE_MS TARGET...   (our side, one process)
//
// Rows: h264-mp4, mpeg4-avi, mpeg2-ps, mpeg1-ps, h264-ts, dvd, vcd.
// Exit code: 0 when every row meets its targets (median seek <= 1.0x mpv's, first seek
// <= 1.2x), 2 when one is missed, 3 when mpv's seeks were not exact on a row, 1 when
// something cannot run.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_process.h"
#include "engine_seeks.h"
#include "mpv_seek.h"
#include "pattern_stamps.h"
#include "platform/disc/drive_table.h"

namespace {

namespace fs = std::filesystem;
using bench::Median;

constexpr int kSeconds = 60;
constexpr double kMedianLimit = 1.0, kFirstSeekLimit = 1.2;
constexpr int kSettleMs = 1500;
constexpr double kPictureMs = 40;  // the pattern's 25 pictures a second

const std::vector<std::string> kFfmpeg = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};

std::vector<std::string> Pattern(const std::string& size, int sampleRate) {
  const std::string seconds = std::to_string(kSeconds);
  return {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + seconds,
          "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=" + std::to_string(sampleRate) + ":duration=" + seconds};
}

// ffmpeg `args` into `path` (through a partial file, so an interrupted run leaves nothing).
bool Encode(std::vector<std::string> args, const std::string& path) {
  if (fs::exists(path)) return true;
  std::printf("making %s\n", path.c_str());
  std::fflush(stdout);
  const std::string partial = path + ".part" + fs::path(path).extension().string();
  std::vector<std::string> command = kFfmpeg;
  command.insert(command.end(), args.begin(), args.end());
  command.push_back(partial);
  if (!bench::Run(command).ok) return false;
  fs::rename(partial, path);
  return true;
}

// A medium made for a row: our player's address, mpv's last arguments, and the pattern's
// pictures as a file (to read the stamps of mpv's pictures against).
struct Medium {
  std::string address;
  std::vector<std::string> mpvArgs;
  std::string pattern;
};
using MakeMedium = std::function<bool(const fs::path& work, Medium*)>;

struct Row {
  std::string name;
  std::string label;
  bench::EnginePlayer player;
  bool wholeSeconds;  // the player seeks to whole seconds (a DVD title's time code)
  int width, height;  // of the pattern's pictures
  std::vector<std::string> mpvOptions;
  MakeMedium make;  // in the work folder; false on failure
};

// mpv's exact seek in a container FFmpeg seeks by a search on time stamps: one key-frame
// distance and three pictures (the reordering) before the target, so that it lands before the
// key frame that precedes the target (see the top of this file).
std::vector<std::string> SeekEarlier(double keyFrameSeconds) {
  return {"--hr-seek-demuxer-offset=" + std::to_string(keyFrameSeconds + 3 * kPictureMs / 1000)};
}

MakeMedium FileRow(std::string file, std::string size, int sampleRate, std::vector<std::string> codec) {
  return [=](const fs::path& work, Medium* medium) {
    const std::string path = (work / file).string();
    std::vector<std::string> args = Pattern(size, sampleRate);
    args.insert(args.end(), codec.begin(), codec.end());
    if (!Encode(args, path)) return false;
    *medium = {"file:" + path, {path}, path};
    return true;
  };
}

bool MakeDvd(const fs::path& work, Medium* medium) {
  const std::string iso = (work / "seek-dvd.iso").string(), mpg = (work / "seek-dvd-title.mpg").string();
  if (!fs::exists(iso)) {
    const std::string folder = (work / "seek-dvd").string();
    std::vector<std::string> args = Pattern("720x576", 48000);
    for (const char* a : {"-target", "pal-dvd", "-aspect", "4:3"}) args.push_back(a);
    if (!Encode(args, mpg)) return false;
    fs::remove_all(folder);
    const std::string xml = (work / "seek-dvd.xml").string();
    if (FILE* f = std::fopen(xml.c_str(), "w")) {
      std::fprintf(f,
                   "<dvdauthor dest=\"%s\"><vmgm/><titleset><titles><video format=\"pal\"/><pgc>"
                   "<vob file=\"%s\" chapters=\"0,10,20,30,40,50\"/><post>exit;</post></pgc></titles>"
                   "</titleset></dvdauthor>\n",
                   folder.c_str(), mpg.c_str());
      std::fclose(f);
    }
    if (!bench::Run({"dvdauthor", "-x", xml}, {"VIDEO_FORMAT=PAL"}).ok ||
        !bench::Run({"genisoimage", "-quiet", "-dvd-video", "-V", "SEEK", "-o", iso + ".part", folder}).ok)
      return false;
    fs::rename(iso + ".part", iso);
  }
  if (!platform::disc::InsertVirtualDisc('X', iso)) return false;
  *medium = {"disk:X:\\", {"--dvd-device=" + iso, "dvd://"}, mpg};
  return true;
}

bool MakeVideoCd(const fs::path& work, Medium* medium) {
  const std::string mpg = (work / "seek-vcd.mpg").string(), cue = (work / "seek-vcd.cue").string();
  std::vector<std::string> args = Pattern("352x288", 44100);
  for (const char* a : {"-target", "pal-vcd"}) args.push_back(a);
  if (!Encode(args, mpg)) return false;
  if (!fs::exists(cue) && !bench::Run({"vcdimager", "-t", "vcd2", "-l", "SEEK", "-c", cue, "-b",
                                       (work / "seek-vcd.bin").string(), mpg}).ok)
    return false;
  if (!platform::disc::InsertVirtualDisc('E', cue)) return false;
  *medium = {"disk:E:\\", {mpg}, mpg};  // mpv plays the track's stream, as a file
  return true;
}

const std::vector<Row>& Rows() {
  using P = bench::EnginePlayer;
  static const std::vector<Row> rows = {
      {"h264-mp4", "H.264 + AAC, MP4, 1280x720, key frame every 10 s", P::File, false, 1280, 720, {},
       FileRow("seek-h264.mp4", "1280x720", 44100,
               {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "250", "-keyint_min", "250", "-sc_threshold", "0", "-c:a",
                "aac", "-b:a", "128k"})},
      {"mpeg4-avi", "MPEG-4 Part 2 + PCM, AVI, 1280x720, groups of 12", P::File, false, 1280, 720, {},
       FileRow("seek-mpeg4.avi", "1280x720", 44100, {"-c:v", "mpeg4", "-q:v", "4", "-c:a", "pcm_s16le"})},
      {"mpeg2-ps", "MPEG-2 + MPEG audio, program stream, 1280x720, groups of 12", P::File, false, 1280, 720,
       SeekEarlier(12 / 25.0),
       FileRow("seek-mpeg2.mpg", "1280x720", 48000,
               {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-b:v", "6M", "-maxrate", "9M", "-bufsize", "1835k", "-c:a",
                "mp2", "-b:a", "192k", "-f", "vob"})},
      {"mpeg1-ps", "MPEG-1 + MPEG audio, program stream, 640x480, groups of 15", P::File, false, 640, 480,
       SeekEarlier(15 / 25.0),
       FileRow("seek-mpeg1.mpg", "640x480", 44100,
               {"-c:v", "mpeg1video", "-g", "15", "-bf", "2", "-b:v", "2M", "-c:a", "mp2", "-b:a", "192k", "-f", "mpeg"})},
      {"h264-ts", "H.264 + AAC, transport stream, 1280x720, key frame every 2 s", P::File, false, 1280, 720,
       SeekEarlier(2.0),
       FileRow("seek-h264.ts", "1280x720", 48000,
               {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "50", "-keyint_min", "50", "-sc_threshold", "0", "-c:a",
                "aac", "-b:a", "128k", "-f", "mpegts"})},
      // mpv's DVD seek goes through the navigator's time search, which no demultiplexer offset
      // moves; its pictures there are checked as on every row.
      {"dvd", "DVD title, PAL MPEG-2 + AC-3 (virtual drive)", P::Dvd, true, 720, 576, {}, MakeDvd},
      {"vcd", "Video CD track, PAL MPEG-1 (virtual drive; mpv plays its stream)", P::VideoCd, false, 352, 288,
       SeekEarlier(15 / 25.0), MakeVideoCd},
  };
  return rows;
}

const char* KindName(bench::EnginePlayer p) {
  switch (p) {
    case bench::EnginePlayer::File: return "file";
    case bench::EnginePlayer::VideoCd: return "vcd";
    case bench::EnginePlayer::Dvd: return "dvd";
  }
  return "file";
}

// Our side in a process of its own.
std::vector<double> OurSeeks(const Row& row, const std::string& address, const std::vector<double>& targets,
                             int settleMs, const fs::path& work) {
  const std::string result = (work / ("seek-result-" + std::to_string(getpid()))).string();
  fs::remove(result);
  std::vector<std::string> argv = {bench::SelfPath(), "--ours", KindName(row.player), address, result,
                                   std::to_string(settleMs)};
  for (double t : targets) argv.push_back(std::to_string(t));
  bench::Run(argv, {"MORVANE_AUDIO=null", "QT_QPA_PLATFORM=offscreen"});
  std::vector<double> ms;
  if (FILE* in = std::fopen(result.c_str(), "r")) {
    for (double v = 0; std::fscanf(in, "%lf", &v) == 1;) ms.push_back(v);
    std::fclose(in);
  }
  fs::remove(result);
  return ms.size() == targets.size() ? ms : std::vector<double>{};
}

using bench::Series;

struct RowFigures {
  Series median, firstAtOnce, firstSettled;
  std::vector<double> early, late;  // our seeks into the first and the last third
  std::vector<double> mpvOff;        // how far mpv's picture lay from the target, ms (signed)
  int mpvInexact = 0;                // mpv's seeks that lay more than a picture's time off
  bool ran = false;
};

std::vector<double> Targets(std::mt19937& random, int count, double from, double to, bool wholeSeconds) {
  std::uniform_real_distribution<double> pick(from, to);
  std::vector<double> targets(static_cast<std::size_t>(count));
  for (double& t : targets) t = wholeSeconds ? std::max(1.0, std::floor(pick(random))) : pick(random);
  return targets;
}

// Runs ours and mpv's one after the other, `oursFirst` deciding the order.
bool Pair(bool oursFirst, const std::function<std::vector<double>()>& ours,
          const std::function<std::vector<double>()>& mpv, std::vector<double>* o, std::vector<double>* m) {
  for (int turn = 0; turn < 2; ++turn)
    if ((turn == 0) == oursFirst) *o = ours();
    else *m = mpv();
  return !o->empty() && !m->empty();
}

// Where mpv's pictures lay: reads the stamps of the pictures saved after `targets` and adds
// their distances from the targets to `f`; false when one cannot be read.
bool CheckLanding(const bench::PatternStamps& stamps, const std::string& shotPrefix, const std::vector<double>& targets,
                  RowFigures* f) {
  bool read = true;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::string shot = shotPrefix + std::to_string(i) + ".png";
    const int picture = stamps.Read(shot);
    fs::remove(shot);
    if (picture < 0) {
      read = false;
      continue;
    }
    const double off = picture * kPictureMs - targets[i] * 1000;
    f->mpvOff.push_back(off);
    if (std::abs(off) > kPictureMs + 1) {
      ++f->mpvInexact;
      std::printf("  mpv not exact: target %.3f s, shown picture %d (%.3f s)\n", targets[i], picture,
                  picture * kPictureMs / 1000);
    }
  }
  return read;
}

bool MeasureRow(const Row& row, const fs::path& work, int rounds, int seeks, int firstRuns, RowFigures* f) {
  Medium medium;
  bench::PatternStamps stamps;
  if (!row.make(work, &medium) || !stamps.Load(medium.pattern, row.width, row.height)) {
    std::fprintf(stderr, "%s: cannot make the medium\n", row.name.c_str());
    return false;
  }
  std::vector<std::string> mpvArgs = row.mpvOptions;
  mpvArgs.insert(mpvArgs.end(), medium.mpvArgs.begin(), medium.mpvArgs.end());
  const std::string socket = (work / ("mpv-ipc-" + std::to_string(getpid()))).string();
  const std::string shots = (work / ("mpv-shot-" + std::to_string(getpid()) + "-")).string();
  const auto mpvSeeks = [&](const std::vector<double>& targets, int settleMs) {
    std::vector<double> ms = bench::TimeMpvSeeks(mpvArgs, targets, socket, settleMs, shots);
    if (!ms.empty() && !CheckLanding(stamps, shots, targets, f)) {
      std::fprintf(stderr, "%s: cannot read the stamps of mpv's pictures\n", row.name.c_str());
      ms.clear();
    }
    return ms;
  };
  for (int round = 0; round < rounds; ++round) {
    std::mt19937 random(static_cast<unsigned>(round + 1));
    const std::vector<double> targets = Targets(random, seeks, 0.5, kSeconds - 1.0, row.wholeSeconds);
    std::vector<double> o, m;
    if (!Pair(round % 2 == 0, [&] { return OurSeeks(row, medium.address, targets, 0, work); },
              [&] { return mpvSeeks(targets, 0); }, &o, &m)) {
      std::fprintf(stderr, "%s: seeks failed (%s)\n", row.name.c_str(), o.empty() ? "ours" : "mpv");
      return false;
    }
    f->median.Add(Median(o), Median(m));
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (targets[i] < kSeconds / 3.0) f->early.push_back(o[i]);
      if (targets[i] > kSeconds * 2 / 3.0) f->late.push_back(o[i]);
    }
    std::printf("%s round %d: median ours %.1f ms (max %.1f), mpv %.1f ms (max %.1f)\n", row.name.c_str(), round + 1,
                Median(o), *std::max_element(o.begin(), o.end()), Median(m), *std::max_element(m.begin(), m.end()));
    std::fflush(stdout);
  }
  std::mt19937 random(7);
  for (int run = 0; run < firstRuns; ++run) {
    for (int settle : {0, kSettleMs}) {
      const std::vector<double> targets = Targets(random, 2, kSeconds / 2.0, kSeconds - 1.0, row.wholeSeconds);
      std::vector<double> o, m;
      if (!Pair(run % 2 == 0, [&] { return OurSeeks(row, medium.address, targets, settle, work); },
                [&] { return mpvSeeks(targets, settle); }, &o, &m)) {
        std::fprintf(stderr, "%s: first seeks failed (%s)\n", row.name.c_str(), o.empty() ? "ours" : "mpv");
        return false;
      }
      (settle == 0 ? f->firstAtOnce : f->firstSettled).Add(o[0], m[0]);
      std::printf("%s first seek run %d, %4d ms after opening, to %4.1f s: ours %.1f ms, mpv %.1f ms (second %.1f / %.1f)\n",
                  row.name.c_str(), run + 1, settle, targets[0], o[0], m[0], o[1], m[1]);
      std::fflush(stdout);
    }
  }
  f->ran = true;
  return true;
}

bool Report(const char* what, const Series& s, double limit) {
  const double ratio = Median(s.ratio);
  const bool met = ratio <= limit;
  std::printf("  %-34s ours %7.1f ms, mpv %7.1f ms: %.2fx (limit %.1fx) %s\n", what, Median(s.ours), Median(s.reference),
              ratio, limit, met ? "ok" : "MISSED");
  return met;
}

int Matrix(const fs::path& work, int rounds, int seeks, int firstRuns, const std::string& only) {
  fs::create_directories(work);
  setenv("MORVANE_DRIVES", (work / "drives.ini").c_str(), 1);
  setenv("MORVANE_CONFIG_DIR", work.c_str(), 1);
  std::vector<std::pair<const Row*, RowFigures>> done;
  for (const Row& row : Rows()) {
    if (!only.empty() && ("," + only + ",").find("," + row.name + ",") == std::string::npos) continue;
    RowFigures f;
    if (!MeasureRow(row, work, rounds, seeks, firstRuns, &f)) return 1;
    done.emplace_back(&row, std::move(f));
  }
  std::printf("\nExact seeks while paused, %d s media; %d rounds of %d seeks, %d first-seek runs; medians of paired "
              "figures\n",
              kSeconds, rounds, seeks, firstRuns);
  bool met = true, exact = true;
  for (const auto& [row, f] : done) {
    std::printf("%s: %s\n", row->name.c_str(), row->label.c_str());
    met &= Report("median seek:", f.median, kMedianLimit);
    met &= Report("first seek at once:", f.firstAtOnce, kFirstSeekLimit);
    met &= Report("first seek 1.5 s after opening:", f.firstSettled, kFirstSeekLimit);
    std::printf("  %-34s %7.1f ms in the first third, %7.1f ms in the last\n", "our seeks by place:", Median(f.early),
                Median(f.late));
    // mpv shows the first picture at or after the target, ours the one on show at the target:
    // within a picture's time either way.
    std::vector<double> off;
    for (double d : f.mpvOff) off.push_back(std::abs(d));
    if (off.empty()) continue;
    std::printf("  %-34s median %.0f ms, largest %.0f ms, %d of %zu seeks off by more than a picture%s\n",
                "mpv's picture off the target:", Median(off), *std::max_element(off.begin(), off.end()), f.mpvInexact,
                off.size(), f.mpvInexact > 0 ? ": NOT EXACT, ratios not comparable" : "");
    exact &= f.mpvInexact == 0;
  }
  if (!exact) return 3;
  return met ? 0 : 2;
}

int OursMode(int argc, char** argv) {
  const std::string kind = argv[2];
  const bench::EnginePlayer player = kind == "dvd" ? bench::EnginePlayer::Dvd
                                     : kind == "vcd" ? bench::EnginePlayer::VideoCd
                                                     : bench::EnginePlayer::File;
  std::vector<double> targets;
  for (int i = 6; i < argc; ++i) targets.push_back(std::atof(argv[i]));
  const std::vector<double> ms = bench::TimeEngineSeeks(player, argv[3], targets, std::atoi(argv[5]));
  if (ms.empty()) return 1;
  FILE* out = std::fopen(argv[4], "w");
  if (!out) return 1;
  for (double v : ms) std::fprintf(out, "%.3f\n", v);
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 7 && std::strcmp(argv[1], "--ours") == 0) return OursMode(argc, argv);
  fs::path work = fs::temp_directory_path() / "morvane-bench-seek";
  int rounds = 3, seeks = 25, firstRuns = 8;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--work") work = value;
    else if (flag == "--rounds") rounds = std::max(1, std::atoi(value.c_str()));
    else if (flag == "--seeks") seeks = std::max(1, std::atoi(value.c_str()));
    else if (flag == "--first-runs") firstRuns = std::max(0, std::atoi(value.c_str()));
    else if (flag == "--rows") only = value;
    else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 1;
    }
  }
  return Matrix(work, rounds, seeks, firstRuns, only);
}
