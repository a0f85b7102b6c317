// Ripper speed, measured side by side in one run:
//  1. a 60-second WAVE encoded by TGogoTea and by the lame command line with the same
//     settings (128 kbit/s joint stereo, the encoder's automatic low-pass), best of 3 each;
//  2. a 10-minute cue/bin image read through the CD access library into a WAVE file in
//     27-frame reads, as the rip thread does;
//  3. the rip thread on that image: to WAVE against cd-paranoia on the same image with its
//     checks off (-Z, a plain read like ours; full paranoia mode shown beside it), and to MP3
//     against that read plus the lame command line with the same settings; medians of
//     paired runs;
//  4. the converter's MP3 -> WAVE decode of the 10-minute MP3, against real time.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/base/messages.h"
#include "programs/varnripper/core/converter_session.h"
#include "programs/varnripper/core/rip_session.h"
#include "ripper/cdaccess/cd_records.h"
#include "ripper/cdaccess/drive_catalog.h"
#include "ripper/core/gogo_tea.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Writes the value's bytes as they lie in memory, so header fields take the host's byte order.
void Put32(std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); }

// Writes the 44-byte header of 16-bit stereo PCM at 44100 Hz: the RIFF size is the data size plus
// the 36 header bytes after the size field, the byte rate is 44100 × 4 = 176400 and each frame
// takes 4 bytes. `dataBytes` must equal the length of the samples written after it.
void WaveHeader(std::ofstream& out, uint32_t dataBytes) {
  out.write("RIFF", 4);
  Put32(out, dataBytes + 36);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 2);
  Put32(out, 44100);
  Put32(out, 176400);
  Put16(out, 4);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, dataBytes);
}

// Music-like test signal: a few drifting tones and some noise, so the encoder works for real.
std::vector<int16_t> Signal(std::size_t frames) {
  // Interleaved left and right samples, two per frame.
  std::vector<int16_t> pcm(frames * 2);
  // Fixed seed, so every run encodes the same signal.
  uint32_t noise = 12345;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    // Linear congruential step; bits 16 to 30 give 0..32767, mapped to a noise value in [-0.5,
    // 0.5).
    noise = noise * 1103515245u + 12345u;
    const double n = ((noise >> 16) & 0x7FFF) / 32768.0 - 0.5;
    // Each channel peaks within 0.3 + 0.2 + 0.025 = 0.525 of full scale, so the int16 casts below
    // never overflow; the left channel's low tone sweeps around 220 Hz.
    const double left = 0.3 * std::sin(2 * M_PI * (220 + 40 * std::sin(t)) * t) +
                        0.2 * std::sin(2 * M_PI * 1760 * t) + 0.05 * n;
    const double right = 0.3 * std::sin(2 * M_PI * 330 * t) + 0.2 * std::sin(2 * M_PI * 5000 * t) + 0.05 * n;
    pcm[2 * i] = static_cast<int16_t>(left * 32767);
    pcm[2 * i + 1] = static_cast<int16_t>(right * 32767);
  }
  return pcm;
}

// Elapsed seconds from `from` to now on the steady clock.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Times one lame run in a child process, fork and exec included; -1 when lame could not be started
// (the child then exits 127) or ended with a failure.
double RunLame(const std::string& wav, const std::string& mp3) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("lame", "lame", "--quiet", "-b", "128", "-m", "j", wav.c_str(), mp3.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A killed child or a non-zero exit counts as failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Seconds(start);
}

// Runs one encode on the component and pumps its messages on this thread until OnFinish has fired;
// the handler is installed anew on each call so it sets this call's flags. Returns -1 when the
// component reports an abort.
double RunComponent(ripper::TGogoTea& component, const std::string& wav, const std::string& mp3) {
  bool done = false;
  bool aborted = false;
  component.OnFinish = [&](ripper::TGogoTea*, bool isAborted) {
    done = true;
    aborted = isAborted;
  };
  component.SetSourceFile(wav);
  component.SetDestinationFile(mp3);
  const auto start = Clock::now();
  component.Start();
  while (!done) component.DispatchMessages(100);
  return aborted ? -1 : Seconds(start);
}

int EncodeBench(const fs::path& folder) {
  const std::string wav = (folder / "bench60.wav").string();
  {
    // 2 646 000 stereo frames, written as 10 584 000 bytes of samples.
    const auto pcm = Signal(44100 * 60);
    std::ofstream out(wav, std::ios::binary);
    WaveHeader(out, static_cast<uint32_t>(pcm.size() * 2));
    out.write(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
  }
  ripper::TGogoTea component;
  component.SetPriority(ripper::TThreadPriority::tpNormal);
  component.SetBitRate(128);
  component.SetEncodeType(ripper::_JOINT);
  double bestLame = 1e9, bestComponent = 1e9;
  // Each round runs both encoders back to back on the same file; the best of the three rounds is
  // kept for each, and any failure ends the whole benchmark.
  for (int round = 0; round < 3; ++round) {
    const double lame = RunLame(wav, (folder / "cli.mp3").string());
    const double componentTime = RunComponent(component, wav, (folder / "component.mp3").string());
    if (lame < 0 || componentTime < 0) {
      std::fprintf(stderr, "encode failed (lame %.3f, component %.3f)\n", lame, componentTime);
      return 1;
    }
    bestLame = std::min(bestLame, lame);
    bestComponent = std::min(bestComponent, componentTime);
  }
  // A speed above 1.00 means the component encoded faster than lame.
  std::printf("encode 60 s WAVE: lame command line %.3f s, component %.3f s, component speed %.2fx of lame\n",
              bestLame, bestComponent, bestLame / bestComponent);
  std::printf("  sizes: lame %ju bytes, component %ju bytes\n",
              static_cast<uintmax_t>(fs::file_size(folder / "cli.mp3")),
              static_cast<uintmax_t>(fs::file_size(folder / "component.mp3")));
  return 0;
}

int ReadBench(const fs::path& folder) {
  // At 75 CD sectors a second, 45000 sectors are 600 s.
  constexpr uint32_t kSectors = 45000;  // 10 minutes
  const fs::path bin = folder / "long.bin";
  {
    std::ofstream out(bin, std::ios::binary);
    // 588 stereo frames fill one 2352-byte sector, so this is 750 sectors; the loop writes it 60
    // times to reach 45000.
    const auto pcm = Signal(588 * 750);  // 10 s, repeated
    for (uint32_t done = 0; done < kSectors; done += 750)
      out.write(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
  }
  // A cue sheet making the whole bin one audio track from its start.
  std::ofstream(folder / "long.cue") << "FILE \"long.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  // Makes drive letter R resolve to the cue sheet, so the CD access calls below read the image;
  // RunRip and RipBench rely on this mapping too.
  varnrip::UseDriveCatalog(std::make_shared<varnrip::FixedDriveCatalog>(
      std::vector<varnrip::CatalogDrive>{{'R', (folder / "long.cue").string(), true}}));
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    // Each round's time covers opening the handle and reading the TOC as well as the reads.
    const auto start = Clock::now();
    // 'R' - 'A' = 17 selects the drive mapped above.
    CdHandleRequest request{12, 1, 0, 'R' - 'A', 0, {}};
    const CdHandle handle = GetCDHandle(&request);
    CdTableOfContents toc;
    ModifyCDParms(handle, kCdParmRereadToc, 1);
    if (!handle || ReadTOC(handle, &toc) != 1) {
      std::fprintf(stderr, "image not readable\n");
      return 1;
    }
    // A read record followed by room for 27 frames of audio.
    std::vector<uint8_t> storage(sizeof(CdReadRecord) + 27 * kCdFrameBytes);
    auto* read = reinterpret_cast<CdReadRecord*>(storage.data());
    std::ofstream wav(folder / "rip.wav", std::ios::binary);
    WaveHeader(wav, kSectors * kCdFrameBytes);
    for (uint32_t sector = 0; sector < kSectors;) {
      const uint32_t left = kSectors - sector;
      read->startFrame = sector;
      // Reads 27 frames at a time until fewer remain: 45000 = 1666 × 27 + 18, so the last read
      // asks for 18.
      read->frameCount = left < 28 ? left : 27;
      read->bufferLength = 27 * kCdFrameBytes;
      if (ReadCDAudioLBA(handle, read) != 1) {
        std::fprintf(stderr, "read failed at %u\n", sector);
        return 1;
      }
      // Only the returned bytes, from the record's start offset, go to the file.
      wav.write(reinterpret_cast<const char*>(read->buffer + read->startOffset), read->returnedLength);
      // Advances by the frames asked for, not by the bytes returned.
      sector += read->frameCount;
    }
    wav.close();
    CloseCDHandle(handle);
    best = std::min(best, Seconds(start));
  }
  std::printf("read 10-minute cue/bin image to WAVE: %.3f s, %.0fx real time\n", best, 600.0 / best);
  return 0;
}

// The middle element of a sorted copy; with an even count it takes the upper of the two middle
// values, and it needs at least one value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Like RunLame but for any command, with the child's output and errors sent to /dev/null so they
// don't mix with the report. `words` is taken by value so its strings can lend execvp the writable
// char pointers it wants.
double RunCommand(std::vector<std::string> words) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int devNull = ::open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    dup2(devNull, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Seconds(start);
}

// One rip of the whole image by the rip thread, its progress pumped as the form would.
double RunRip(const fs::path& folder, varnripper::TOutputType type) {
  // Null until the session is built below; messages arriving before that get 0 from the target.
  varnripper::RipSession* session = nullptr;
  auto target = std::make_shared<platform::MessageQueueTarget>(
      [&](const platform::Message& m) -> LRESULT { return session && session->HandleMessage(m); });
  // The registered handle is where the rip session posts its progress, so the pump below delivers
  // it to HandleMessage.
  const HWND window = platform::RegisterWindowTarget(target);
  ripper::TGogoTea encoder;
  encoder.SetPriority(ripper::TThreadPriority::tpNormal);
  varnripper::RipperSettings settings;
  settings.Channel = 1;  // joint stereo
  settings.BitrateIndex = 5;  // 128 kbit/s
  varnripper::RipSession rip(encoder, settings);
  session = &rip;
  // Encoder callbacks are forwarded into the session, which is how the MP3 path learns of encoding
  // progress and its end.
  encoder.OnProgress = [&](ripper::TGogoTea*, int now, int all) { rip.OnEncoderProgress(now, all); };
  encoder.OnFinish = [&](ripper::TGogoTea*, bool aborted) { rip.OnEncoderFinished(aborted); };
  std::optional<varnripper::RipResult> result;
  int updates = 0;
  rip.onProgress = [&](const varnripper::RipProgress&) { ++updates; };
  rip.onEnded = [&](const varnripper::RipResult& r) { result = r; };

  CdHandleRequest request{12, 1, 0, 'R' - 'A', 0, {}};
  const CdHandle handle = GetCDHandle(&request);
  varnripper::RipJob job;
  job.handle = handle;
  job.driveRoot = (folder / "long.cue").string();
  job.outputDir = folder / "rips";
  job.outputType = type;
  varnripper::TTrackInfo info;
  info.TrackNumber = 1;
  info.StartSector = 0;
  info.EndSector = 45000;
  // 45000 × 2352 bytes ≈ 100.9 MB.
  info.SizeMB = 45000.0 * 2352 / 1048576;
  job.tracks.push_back({0, "long", info});
  const auto start = Clock::now();
  rip.Start(std::move(job), window);
  // Pumps the window target's queue and the encoder's messages until onEnded stores a result;
  // nothing else ends this loop.
  while (!result) {
    target->DispatchPending();
    encoder.DispatchMessages(5);
  }
  const double seconds = Seconds(start);
  CloseCDHandle(handle);
  platform::UnregisterWindowTarget(window);
  // Any outcome other than Done counts as a failed rip.
  return result->outcome == varnripper::RipOutcome::Done ? seconds : -1;
}

int RipBench(const fs::path& folder) {
  std::vector<double> ours, paranoia, fullParanoia, ourMp3, readPlusLame;
  // Builds "cd-paranoia <mode> -d <cue> 1 <paranoia.wav>", ripping track 1 of the image; every run
  // overwrites the same WAVE.
  const auto cdParanoia = [&](std::vector<std::string> mode) {
    std::vector<std::string> command{"cd-paranoia"};
    command.insert(command.end(), mode.begin(), mode.end());
    command.insert(command.end(), {"-d", (folder / "long.cue").string(), "1", (folder / "paranoia.wav").string()});
    return RunCommand(command);
  };
  // Per round the five runs go one after the other; the lame run encodes the WAVE left by the
  // full-mode run just before it.
  for (int round = 0; round < 3; ++round) {
    const double wave = RunRip(folder, varnripper::TOutputType::Wave);
    const double reference = cdParanoia({"-Z"});  // checks off: the same plain read as ours
    const double full = cdParanoia({});
    // Checked on its own, as it only feeds the side figure.
    if (full < 0) {
      std::fprintf(stderr, "cd-paranoia in full paranoia mode failed\n");
      return 1;
    }
    fullParanoia.push_back(full);
    const double mp3 = RunRip(folder, varnripper::TOutputType::Mp3);
    const double lame = RunCommand({"lame", "--quiet", "-b", "128", "-m", "j", (folder / "paranoia.wav").string(),
                                    (folder / "paranoia.mp3").string()});
    if (wave < 0 || reference < 0 || mp3 < 0 || lame < 0) {
      std::fprintf(stderr, "rip failed (ours %.3f, cd-paranoia %.3f, mp3 %.3f, lame %.3f)\n", wave, reference, mp3, lame);
      return 1;
    }
    ours.push_back(wave);
    paranoia.push_back(reference);
    ourMp3.push_back(mp3);
    // The plain read and the lame encode of the same round add up to the two-step reference for
    // the MP3 rip.
    readPlusLame.push_back(reference + lame);
  }
  // With three rounds each median is the middle value of three.
  std::printf("rip 10-minute image to WAVE: rip thread %.3f s, cd-paranoia -Z (plain read) %.3f s, ratio %.2f"
              " (target <= 1); cd-paranoia in full paranoia mode %.3f s\n",
              Median(ours), Median(paranoia), Median(ours) / Median(paranoia), Median(fullParanoia));
  std::printf("rip 10-minute image to MP3: rip thread %.3f s, cd-paranoia -Z + lame %.3f s, ratio %.2f (target <= 1.1)\n",
              Median(ourMp3), Median(readPlusLame), Median(ourMp3) / Median(readPlusLame));
  return 0;
}

// MP3 -> WAVE of the 10-minute MP3 through the converter.
int DecodeBench(const fs::path& folder) {
  // Written by RipBench's lame run, so this bench needs RipBench to have passed first.
  const fs::path source = folder / "paranoia.mp3";
  std::vector<double> times;
  for (int round = 0; round < 3; ++round) {
    // Each round builds a fresh target, encoder and converter.
    varnripper::ConverterSession* session = nullptr;
    auto target = std::make_shared<platform::MessageQueueTarget>(
        [&](const platform::Message& m) -> LRESULT { return session && session->HandleMessage(m); });
    const HWND window = platform::RegisterWindowTarget(target);
    ripper::TGogoTea encoder;
    bool started = false;
    varnripper::ConverterSession::Hooks hooks;
    hooks.status = [&](const std::string& text) { started |= text == "开始进行格式转换..."; };
    varnripper::ConverterSession converter(encoder, window, hooks);
    session = &converter;
    // Each round starts without the last round's output file.
    fs::remove(folder / "out" / "paranoia.wav");
    fs::create_directories(folder / "out");
    const auto start = Clock::now();
    converter.Start({source.string()}, varnripper::ConvertMode::Mp3ToWave, (folder / "out").string() + "/", false, false, {});
    // Idle alone does not end the wait: the converter can be idle before it reports its start
    // status, so the loop also waits for `started`.
    while (!started || converter.State() != varnripper::ConverterState::Idle) {
      platform::Message message;
      // Messages are taken from the target and handed to the converter here, in place of a
      // window's message loop.
      if (target->Take(&message, 5)) converter.HandleMessage(message);
    }
    times.push_back(Seconds(start));
    platform::UnregisterWindowTarget(window);
  }
  // 600 s of audio divided by the median time gives the real-time factor.
  std::printf("convert 10-minute MP3 to WAVE: %.3f s, %.0fx real time (target >= 100x)\n", Median(times),
              600.0 / Median(times));
  return 0;
}

}  // namespace

int main() {
  // A value already in the environment is kept; otherwise the build's program folder is used.
  if (!std::getenv("MORVANE_PROGRAM_DIR")) setenv("MORVANE_PROGRAM_DIR", RIPPER_PROGRAM_DIR, 1);
  // One folder per process id.
  const fs::path folder = fs::temp_directory_path() / ("ripper_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Runs in order and stops at the first failure; later benches reuse files and the R drive
  // mapping made by earlier ones.
  int result = EncodeBench(folder);
  if (result == 0) result = ReadBench(folder);
  if (result == 0) result = RipBench(folder);
  if (result == 0) result = DecodeBench(folder);
  // Removed whatever the outcome.
  fs::remove_all(folder);
  return result;
}
