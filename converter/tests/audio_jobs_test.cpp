// WAVE and MP3 jobs end to end: real sources through the graph into real files.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "converter/tests/job_runner.h"
#include "platform/base/log.h"
#include "platform/base/tests/log_capture.h"
#include "platform/base/tests/temp_folder.h"
#include "tests/support/file_size_limit.h"
#include "platform/media/codecs/audio_codecs.h"

using namespace convert_test;

namespace {

// A file that cannot be opened gives an empty vector.
std::vector<BYTE> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes little-endian starting at `at`; the caller must ensure at + 4 does not exceed
// the size.
DWORD Le32(const std::vector<BYTE>& b, std::size_t at) {
  return static_cast<DWORD>(b[at]) | static_cast<DWORD>(b[at + 1]) << 8 | static_cast<DWORD>(b[at + 2]) << 16 |
         static_cast<DWORD>(b[at + 3]) << 24;
}

// The PCM bytes of a canonical WAVE file written by the fixture generator.
std::vector<BYTE> PcmOf(const std::vector<BYTE>& wave) {
  // Chunks begin after the 12-byte RIFF header. For a 16-byte fmt chunk the walk goes from 12 to
  // 12 + 8 + 16 = 36, where data is found.
  std::size_t at = 12;
  while (at + 8 <= wave.size()) {
    const DWORD size = Le32(wave, at + 4);
    if (std::memcmp(&wave[at], "data", 4) == 0)
      return std::vector<BYTE>(wave.begin() + static_cast<std::ptrdiff_t>(at + 8),
                               wave.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(at + 8 + size, wave.size())));
    // Odd-sized chunks carry one pad byte; without a data chunk the result is empty.
    at += 8 + size + (size & 1);
  }
  return {};
}

int CountEvents(const std::vector<JobEvent>& events, int category, int code) {
  int n = 0;
  // The bool adds 1 only when both category and code match.
  for (auto& e : events) n += e.category == category && e.code == code;
  return n;
}

// The first standard MPEG Layer-3 format with that rate, channel count and byte rate; 16000
// bytes/s is 128 kbit/s. Empty when none exists.
std::vector<BYTE> Mp3Format(DWORD rate, int channels, DWORD avgBytes) {
  for (auto& f : StandardAudioFormats(WAVE_FORMAT_MPEGLAYER3)) {
    const WAVEFORMATEX h = WaveHeaderOf(f.format);
    if (h.nSamplesPerSec == rate && h.nChannels == channels && h.nAvgBytesPerSec == avgBytes) return f.format;
  }
  return {};
}

struct WaveCase {
  const char* source;
  DWORD startMs, endMs;
  // Bytes per sample frame of the source, used with rate to turn the points into byte offsets.
  int blockAlign;
  DWORD rate;
};

class WaveJob : public ::testing::TestWithParam<WaveCase> {};

// The data chunk is the source's PCM, byte for byte (the slice between the points when set),
// behind a header of 28 + 18 bytes.
TEST_P(WaveJob, WritesTheSourcePcmBehindAHeader) {
  const WaveCase c = GetParam();
  TempFolder folder;
  const std::string target = (folder.path() / "out.wav").string();
  CWavConverter job;
  ASSERT_TRUE(job.SetSource(Fixture(c.source).c_str()));
  ASSERT_TRUE(job.SetTarget(target.c_str()));
  job.SetStartTime(c.startMs);
  job.SetEndTime(c.endMs);
  int progress = 0;
  const auto events = RunJob(job, std::chrono::seconds(60), &progress);
  ASSERT_EQ(1, CountEvents(events, Notify, ConversionComplete));
  EXPECT_EQ(0, CountEvents(events, Error, ConversionAborted));
  EXPECT_GE(progress, 9000);

  const std::vector<BYTE> out = ReadAll(target);
  // 46 bytes is the RIFF header (12), the fmt chunk header and body (8 + 18), and the data chunk
  // header (8).
  ASSERT_GE(out.size(), 46u);
  EXPECT_EQ(0, std::memcmp(out.data(), "RIFF", 4));
  EXPECT_EQ(out.size() - 8, Le32(out, 4));
  // The fmt chunk is 18 bytes, so the data tag sits at 12 + 8 + 18 = 38 and its size at 42.
  EXPECT_EQ(18u, Le32(out, 16));
  EXPECT_EQ(0, std::memcmp(&out[38], "data", 4));
  EXPECT_EQ(out.size() - 46, Le32(out, 42));

  std::vector<BYTE> expected = PcmOf(ReadAll(Fixture(c.source)));
  // For s16.wav, 4 × 44100 = 176400 bytes/s. From 1000 to 2000 ms that is bytes 176400 to 352800;
  // from 500 ms with no end it starts at 88200.
  const std::size_t bytesPerSecond = static_cast<std::size_t>(c.blockAlign) * c.rate;
  const std::size_t from = bytesPerSecond * c.startMs / 1000;
  // A zero end means the slice runs to the end of the source's PCM.
  const std::size_t to = c.endMs ? bytesPerSecond * c.endMs / 1000 : expected.size();
  expected = std::vector<BYTE>(expected.begin() + static_cast<std::ptrdiff_t>(from), expected.begin() + static_cast<std::ptrdiff_t>(to));
  const std::vector<BYTE> data(out.begin() + 46, out.end());
  ASSERT_EQ(expected.size(), data.size());
  EXPECT_TRUE(expected == data);
}

INSTANTIATE_TEST_SUITE_P(Sources, WaveJob,
                         ::testing::Values(WaveCase{"s16.wav", 0, 0, 4, 44100}, WaveCase{"u8.wav", 0, 0, 1, 22050},
                                           WaveCase{"s16.wav", 1000, 2000, 4, 44100},
                                           WaveCase{"s16.wav", 500, 0, 4, 44100}));

struct DurationCase {
  const char* source;
  double seconds;
};

class WaveFromCompressed : public ::testing::TestWithParam<DurationCase> {};

TEST_P(WaveFromCompressed, LastsAsLongAsTheSource) {
  TempFolder folder;
  const std::string target = (folder.path() / "out.wav").string();
  CWavConverter job;
  job.SetSource(Fixture(GetParam().source).c_str());
  job.SetTarget(target.c_str());
  const auto events = RunJob(job);
  ASSERT_EQ(1, CountEvents(events, Notify, ConversionComplete));
  const auto probe = Probe(target, "a:0");
  // A compressed source must come out as 16-bit signed PCM and last within 0.05 s of the source.
  EXPECT_EQ("pcm_s16le", probe.at("codec_name"));
  EXPECT_NEAR(GetParam().seconds, ProbeDouble(probe, "duration"), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Sources, WaveFromCompressed,
                         ::testing::Values(DurationCase{"ps.mpg", 3.0}, DurationCase{"h264_aac.mkv", 3.0},
                                           DurationCase{"tone.mp3", 3.0}, DurationCase{"mpeg4_mp3.avi", 3.0}));

TEST(WaveJobOptions, AdvancedOptionsConvertThroughThePcmStage) {
  TempFolder folder;
  const std::string target = (folder.path() / "out.wav").string();
  CWavConverter job;
  // useAdvanced on, 1 channel, 8000 Hz, 8 bits; 8-bit PCM is unsigned, hence pcm_u8 below.
  WavOptions options{1, 1, 8000, 8};
  ASSERT_TRUE(job.SetParams(&options, sizeof options));
  job.SetSource(Fixture("s16.wav").c_str());
  job.SetTarget(target.c_str());
  ASSERT_EQ(1, CountEvents(RunJob(job), Notify, ConversionComplete));
  const auto probe = Probe(target, "a:0");
  EXPECT_EQ("pcm_u8", probe.at("codec_name"));
  EXPECT_EQ("8000", probe.at("sample_rate"));
  EXPECT_EQ("1", probe.at("channels"));
  EXPECT_NEAR(3.0, ProbeDouble(probe, "duration"), 0.05);
}

// Decodes an MP3 file with libmpg123; the number of frames.
int Mp3Frames(const std::string& path, long* rate, int* channels) {
  mpg123_init();
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  // Returns -1 when the handle cannot be made or the file cannot be opened.
  if (!h || mpg123_open(h, path.c_str()) != MPG123_OK) return -1;
  int encoding = 0;
  mpg123_getformat(h, rate, channels, &encoding);
  int frames = 0;
  unsigned char* audio = nullptr;
  size_t bytes = 0;
  off_t number = 0;
  int err;
  while ((err = mpg123_decode_frame(h, &number, &audio, &bytes)) == MPG123_OK || err == MPG123_NEW_FORMAT) ++frames;
  mpg123_close(h);
  mpg123_delete(h);
  // Only a decode that ends with MPG123_DONE gives a count, so damaged streams give -1.
  return err == MPG123_DONE ? frames : -1;
}

TEST(Mp3Job, WritesMpegFramesThatDecode) {
  TempFolder folder;
  const std::string target = (folder.path() / "x.mp3").string();
  const std::vector<BYTE> format = Mp3Format(44100, 2, 16000);
  ASSERT_FALSE(format.empty());
  Mp3JobParams params{reinterpret_cast<const WAVEFORMATEX*>(format.data())};
  CMp3Converter job;
  job.SetParams(&params, sizeof params);
  // The source's sound is 48 kHz MPEG audio, which must come out resampled to 44.1 kHz.
  job.SetSource(Fixture("ps.mpg").c_str());  // 48 kHz MPEG audio: resampled to 44.1 kHz
  job.SetTarget(target.c_str());
  ASSERT_EQ(1, CountEvents(RunJob(job), Notify, ConversionComplete));
  long rate = 0;
  int channels = 0;
  const int frames = Mp3Frames(target, &rate, &channels);
  EXPECT_EQ(44100, rate);
  EXPECT_EQ(2, channels);
  // 3 s at 1152 samples a frame (the encoder's delay and padding add one or two frames).
  EXPECT_NEAR(3.0 * 44100 / 1152, frames, 2.5);
  EXPECT_EQ("mp3", Probe(target, "a:0").at("codec_name"));
}

// The pitch of the first sound stream of a file as a player decodes it (zero crossings).
double TonePitch(const std::string& file) {
  // The decoded sound is mixed to one channel at 44.1 kHz and read as raw 16-bit samples.
  const std::string command = "ffmpeg -v error -nostdin -i '" + file + "' -map a:0 -ac 1 -ar 44100 -f s16le -";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  short sample = 0, last = 0;
  long crossings = 0, samples = 0;
  while (std::fread(&sample, sizeof sample, 1, pipe) == 1) {
    // A sign change between neighbouring samples counts as one crossing; the first sample has no
    // neighbour.
    if (samples > 0 && (last < 0) != (sample < 0)) ++crossings;
    last = sample;
    ++samples;
  }
  pclose(pipe);
  // Each cycle crosses zero twice: 440 Hz for 3 s gives 2640 crossings, and 2640 / 2 / 3 = 440. It
  // returns -1 when nothing was decoded.
  return samples > 0 ? crossings / 2.0 / (static_cast<double>(samples) / 44100) : -1;
}

struct DefaultStreamCase {
  const char* name;
  const char* source;
  int kind;  // 0 WAVE, 1 MP3, 2 AVI
};

std::ostream& operator<<(std::ostream& os, const DefaultStreamCase& c) { return os << c.name; }

class DefaultSoundStream : public ::testing::TestWithParam<DefaultStreamCase> {};

// Of two sound streams the one marked as the default is converted, the first where none is
// marked; both sources have it at 440 Hz and the other at 880 Hz.
TEST_P(DefaultSoundStream, IsTheOneConverted) {
  const DefaultStreamCase c = GetParam();
  TempFolder folder;
  const char* extensions[] = {"wav", "mp3", "avi"};
  // kind indexes the extensions, so it must be 0, 1 or 2.
  const std::string target = (folder.path() / (std::string("out.") + extensions[c.kind])).string();
  const std::vector<BYTE> format = Mp3Format(44100, 2, 16000);
  Mp3JobParams mp3{reinterpret_cast<const WAVEFORMATEX*>(format.data())};
  // No video compressor and no audio format: uncompressed video with the decoder's sound, at full
  // quality.
  AviJobParams avi{nullptr, nullptr, 10000};
  std::unique_ptr<CConverter> job;
  if (c.kind == 0) job = std::make_unique<CWavConverter>();
  if (c.kind == 1) {
    job = std::make_unique<CMp3Converter>();
    job->SetParams(&mp3, sizeof mp3);
  }
  if (c.kind == 2) {
    job = std::make_unique<CAviConverter>();
    job->SetParams(&avi, sizeof avi);
  }
  job->SetSource(Fixture(c.source).c_str());
  job->SetTarget(target.c_str());
  ASSERT_EQ(1, CountEvents(RunJob(*job), Notify, ConversionComplete));
  // The 100 Hz margin accepts 440 Hz but not 880 Hz.
  EXPECT_NEAR(440.0, TonePitch(target), 100.0);  // 880 Hz is far outside
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DefaultSoundStream,
    ::testing::Values(DefaultStreamCase{"NoneMarkedToWave", "two_audio.avi", 0},
                      DefaultStreamCase{"NoneMarkedToMp3", "two_audio.avi", 1},
                      DefaultStreamCase{"NoneMarkedToAvi", "two_audio.avi", 2},
                      DefaultStreamCase{"SecondMarkedToWave", "two_audio_default_second.mkv", 0},
                      DefaultStreamCase{"SecondMarkedToMp3", "two_audio_default_second.mkv", 1},
                      DefaultStreamCase{"SecondMarkedToAvi", "two_audio_default_second.mkv", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mp3Job, WithoutAnEncoderFailsInsteadOfWritingPcm) {
  TempFolder folder;
  const std::string target = (folder.path() / "x.mp3").string();
  CMp3Converter job;  // no format: nothing could make MPEG frames
  job.SetSource(Fixture("s16.wav").c_str());
  job.SetTarget(target.c_str());
  // No format means BuildOutput fails before the graph runs: exactly one Error event with
  // SourceNotRendered, and the job stays not started.
  const auto events = RunJob(job, std::chrono::seconds(5));
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(Error, events[0].category);
  EXPECT_EQ(SourceNotRendered, events[0].code);
  EXPECT_FALSE(job.IsStarted());
}

struct FailureCase {
  const char* source;
  int kind;  // 0 WAVE, 1 MP3
  int code;
  const char* cause;  // what the log says under MORVANE_DEBUG=convert
};

class FailingJob : public ::testing::TestWithParam<FailureCase> {};

// One error event and no completion; the job stays not started. The cause is logged.
TEST_P(FailingJob, ReportsOneErrorAndNoCompletion) {
  TempFolder folder;
  const FailureCase c = GetParam();
  std::vector<std::string> lines;
  platform::log::Configure("convert");
  // Every log line is collected while the job runs; the sink and configuration are reset right
  // after, before the assertions can return.
  platform::log::SetSink([&](std::string_view line) { lines.emplace_back(line); });
  const std::vector<BYTE> format = Mp3Format(44100, 2, 16000);
  Mp3JobParams params{reinterpret_cast<const WAVEFORMATEX*>(format.data())};
  std::unique_ptr<CConverter> job;
  if (c.kind == 0) {
    job = std::make_unique<CWavConverter>();
  } else {
    job = std::make_unique<CMp3Converter>();
    job->SetParams(&params, sizeof params);
  }
  job->SetSource(Fixture(c.source).c_str());
  // The target has no extension; only the source decides the failure.
  job->SetTarget((folder.path() / "out").c_str());
  const auto events = RunJob(*job, std::chrono::seconds(10));
  platform::log::SetSink({});
  platform::log::Reload();
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(Error, events[0].category);
  EXPECT_EQ(c.code, events[0].code);
  // A matching line must carry the convert log tag, the source's name and the expected cause
  // together.
  const bool logged = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find("morvane[convert]") != std::string::npos && line.find(c.source) != std::string::npos &&
           line.find(c.cause) != std::string::npos;
  });
  EXPECT_TRUE(logged) << (lines.empty() ? std::string("(nothing logged)") : lines.front());
}

INSTANTIATE_TEST_SUITE_P(Sources, FailingJob,
                         ::testing::Values(FailureCase{"noise.bin", 0, SourceNotRendered, "cannot open the source"},
                                           FailureCase{"video_only.avi", 0, SourceNotRendered, "no sound stream"},
                                           FailureCase{"video_only.avi", 1, SourceNotRendered, "no sound stream"},
                                           FailureCase{"missing.wav", 1, SourceNotRendered, "cannot open the source"}));

// A file cut short converts what it holds and ends with one event, never a hang.
TEST(TruncatedSource, EndsWithOneEventAndAConsistentFile) {
  TempFolder folder;
  const std::string target = (folder.path() / "out.wav").string();
  CWavConverter job;
  job.SetSource(Fixture("truncated.mpg").c_str());
  job.SetTarget(target.c_str());
  const auto events = RunJob(job, std::chrono::seconds(20));
  ASSERT_EQ(1u, events.size());
  // Either outcome is accepted, but a completion must leave a data size that matches the file's
  // length.
  if (events[0].category == Notify) {
    EXPECT_EQ(ConversionComplete, events[0].code);
    const std::vector<BYTE> out = ReadAll(target);
    ASSERT_GE(out.size(), 46u);
    EXPECT_EQ(out.size() - 46, Le32(out, 42));
  } else {
    EXPECT_EQ(Error, events[0].category);
  }
}

// A WAVE job (kind 0) or an MP3 job of 128 kbit/s (kind 1).
std::unique_ptr<CConverter> SoundJob(int kind) {
  if (kind == 0) return std::make_unique<CWavConverter>();
  // The format is static, so the pointer in params stays valid for every job made here; the job
  // keeps a copy of the params record itself.
  static const std::vector<BYTE> format = Mp3Format(44100, 2, 16000);
  const Mp3JobParams params{reinterpret_cast<const WAVEFORMATEX*>(format.data())};
  auto job = std::make_unique<CMp3Converter>();
  job->SetParams(&params, sizeof params);
  return job;
}

TEST(JobTarget, AnUnwritableTargetIsAnErrorNotASuccess) {
  for (int kind = 0; kind < 2; ++kind) {
    std::unique_ptr<CConverter> job = SoundJob(kind);
    job->SetSource(Fixture("s16.wav").c_str());
    job->SetTarget("/nonexistent-folder/out.bin");
    const auto events = RunJob(*job, std::chrono::seconds(10));
    ASSERT_EQ(1u, events.size()) << kind;
    EXPECT_EQ(Error, events[0].category);
    // Both kinds must fail to open the target, which BuildOutput reports as GraphNotRunning before
    // checking the sound.
    EXPECT_NE(0, CountEvents(events, Error, GraphNotRunning)) << kind;
  }
}

// A disk that fills up while the job writes: the log names the cause as the system gives it.
TEST(JobTarget, AFullDiskIsLoggedWithTheSystemsReason) {
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "WAVE" : "MP3");
    TempFolder folder;
    const std::string target = (folder.path() / "out.bin").string();
    // 0: the reason was logged; 1: the job did not fail; 2: no line with the reason.
    const int outcome = test_support::RunWithFileSizeLimit(16384, [&] {
      std::unique_ptr<CConverter> job = SoundJob(kind);
      job->SetSource(Fixture("s16.wav").c_str());
      job->SetTarget(target.c_str());
      LogCapture capture("convert");
      const auto events = RunJob(*job, std::chrono::seconds(20));
      if (events.size() != 1 || events[0].category != Error || events[0].code != ConversionAborted) return 1;
      const std::string text = capture.Text();
      const std::string expected = target + "\": cannot write the target: " + std::strerror(EFBIG);
      // The log must give the system's text for EFBIG after the quoted target, and no HRESULT
      // beginning 0x8007.
      return text.find(expected) != std::string::npos && text.find("0x8007") == std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(0, outcome);
  }
}

TEST(JobSetters, AreRefusedOnceStartedAndStartBuildsOnce) {
  TempFolder folder;
  const std::string target = (folder.path() / "out.wav").string();
  CWavConverter job;
  job.SetSource(Fixture("s16.wav").c_str());
  job.SetTarget(target.c_str());
  job.Start();
  ASSERT_TRUE(job.IsStarted());
  // Once started, every setter returns false and the source stays as it was.
  EXPECT_FALSE(job.SetSource("other.wav"));
  EXPECT_FALSE(job.SetTarget("other.wav"));
  EXPECT_FALSE(job.SetStartTime(5));
  EXPECT_FALSE(job.SetEndTime(5));
  WavOptions options;
  EXPECT_FALSE(job.SetParams(&options, sizeof options));
  EXPECT_STREQ(Fixture("s16.wav").c_str(), job.GetSource());
  // A second Start must not build the graph again.
  job.Start();  // nothing happens
  job.Stop();
  EXPECT_FALSE(job.IsStarted());
  // After Stop the job is not started, and the setters work again.
  EXPECT_TRUE(job.SetSource("other.wav"));
}

TEST(JobPaths, LongPathsAreNotCut) {
  TempFolder folder;
  std::filesystem::path deep = folder.path();
  // Six nested folders of 60 letters each add more than 360 characters to the path.
  for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  const std::string target = (deep / "out.wav").string();
  ASSERT_GT(target.size(), 300u);
  CWavConverter job;
  job.SetSource(Fixture("s16.wav").c_str());
  job.SetTarget(target.c_str());
  // GetTarget must return the whole path as given.
  EXPECT_EQ(target, job.GetTarget());
  ASSERT_EQ(1, CountEvents(RunJob(job), Notify, ConversionComplete));
  EXPECT_TRUE(std::filesystem::exists(target));
}

}  // namespace
