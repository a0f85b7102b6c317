// Conversions whose source is a Video CD track read through a virtual drive ("E:\MPEGAV\...").
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "converter/tests/job_runner.h"
#include "platform/base/tests/temp_folder.h"
#include "platform/disc/drive_table.h"
#include "platform/disc/tests/disc_test_env.h"
#include "platform/media/codecs/audio_codecs.h"
#include "platform/media/codecs/codec_state.h"

using namespace convert_test;

namespace {

// The three-track Video CD image: 2 s PAL clips with a 500, 1000 and 2000 Hz tone.
std::filesystem::path VcdImage() {
  // MORVANE_FIXTURES gives the fixtures root. When it is unset, the path is taken relative to the
  // working directory.
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::filesystem::path(root ? root : ".") / "vcd" / "three.cue";
}

// The first audio stream of a file, decoded to mono s16 at 44100 Hz.
std::vector<short> DecodedMono(const std::string& file) {
  // The command writes raw little-endian 16-bit samples to stdout. The -map a:0 option keeps only
  // the first audio stream, and -ac 1 and -ar 44100 make it mono at 44100 Hz.
  const std::string command = "ffmpeg -v error -nostdin -i '" + file + "' -map a:0 -ac 1 -ar 44100 -f s16le -";
  std::vector<short> out;
  // If the process cannot be started, the result is empty, and ToneHz then reports 0.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  short buffer[8192];
  std::size_t n = 0;
  while ((n = std::fread(buffer, sizeof(short), 8192, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
  pclose(pipe);
  return out;
}

// The tone's frequency from its rising zero crossings.
double ToneHz(const std::vector<short>& samples) {
  int rising = 0;
  // A sine crosses zero upward once per cycle. For 2 s at 500 Hz there are 88200 samples and about
  // 1000 rising crossings, so 1000 × 44100 / 88200 = 500.
  for (std::size_t i = 1; i < samples.size(); ++i) rising += samples[i - 1] < 0 && samples[i] >= 0;
  // Empty input returns 0 to avoid dividing by zero.
  return samples.empty() ? 0 : rising * 44100.0 / static_cast<double>(samples.size());
}

// Each test first mounts the Video CD image as drive E. A failed mount aborts the test before its
// body runs.
class VcdSourceJob : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::disc::InsertVirtualDisc('E', VcdImage())); }

  // The members are built before SetUp runs. One holds the drive settings for the test's lifetime,
  // the other gives each test its own output folder.
  disc_test::ScopedDriveSettings settings_;
  TempFolder folder_;
};

struct TrackCase {
  const char* path;
  double toneHz;
};

// Each parameter pairs a track path on the virtual drive with the tone frequency expected in that
// track.
class VcdToWave : public VcdSourceJob, public ::testing::WithParamInterface<TrackCase> {};

// The track's own sound, for the clip's whole length.
TEST_P(VcdToWave, WritesTheTracksSound) {
  const std::string target = (folder_.path() / "out.wav").string();
  CWavConverter job;
  ASSERT_TRUE(job.SetSource(GetParam().path));
  ASSERT_TRUE(job.SetTarget(target.c_str()));
  const auto events = RunJob(job);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(Notify, events.back().category);
  EXPECT_EQ(ConversionComplete, events.back().code);
  const auto probe = Probe(target, "a:0");
  EXPECT_EQ("pcm_s16le", probe.count("codec_name") ? probe.at("codec_name") : "");
  EXPECT_EQ("44100", probe.count("sample_rate") ? probe.at("sample_rate") : "");
  // The duration must be within 0.04 s of the 2 s clip.
  EXPECT_NEAR(2.0, ProbeDouble(probe, "duration"), 0.04);
  // The tolerance is 2% of the expected tone, for example ±10 Hz for 500 Hz and ±40 Hz for 2000
  // Hz.
  EXPECT_NEAR(GetParam().toneHz, ToneHz(DecodedMono(target)), GetParam().toneHz * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Tracks, VcdToWave,
                         ::testing::Values(TrackCase{"E:\\MPEGAV\\AVSEQ01.DAT", 500}, TrackCase{"E:\\MPEGAV\\AVSEQ03.DAT", 2000}));

TEST_F(VcdSourceJob, ConvertsToDiv4AndMp3Avi) {
  const std::string target = (folder_.path() / "out.avi").string();
  std::vector<BYTE> mp3;
  // This scans the standard MP3 formats for 44100 Hz stereo at 16000 bytes/s. If several match,
  // the last one is kept.
  for (auto& f : StandardAudioFormats(WAVE_FORMAT_MPEGLAYER3)) {
    const WAVEFORMATEX h = WaveHeaderOf(f.format);
    if (h.nSamplesPerSec == 44100 && h.nChannels == 2 && h.nAvgBytesPerSec == 16000) mp3 = f.format;
  }
  ASSERT_FALSE(mp3.empty());
  // DIV4 is given no saved compressor state (null, size 0).
  VideoCompressorSelection video{MakeFourCC('D', 'I', 'V', '4'), nullptr, 0};
  AviJobParams params{&video, reinterpret_cast<const WAVEFORMATEX*>(mp3.data()), 7500};
  CAviConverter job;
  job.SetParams(&params, sizeof params);
  ASSERT_TRUE(job.SetSource("E:\\MPEGAV\\AVSEQ01.DAT"));
  ASSERT_TRUE(job.SetTarget(target.c_str()));
  // The AVI job gets 90 s instead of the default 60 because it encodes both video and MP3.
  const auto events = RunJob(job, std::chrono::seconds(90));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(Notify, events.back().category);
  EXPECT_EQ(ConversionComplete, events.back().code);

  const auto v = Probe(target, "v:0");
  // ffprobe names the DIV4 stream's codec msmpeg4v3. The DIV4 tag itself is checked on the next
  // line.
  EXPECT_EQ("msmpeg4v3", v.count("codec_name") ? v.at("codec_name") : "");
  EXPECT_EQ("DIV4", v.count("codec_tag_string") ? v.at("codec_tag_string") : "");
  // At PAL's 25 frames per second, nb_frames / 25 gives seconds. A tolerance of 0.041 allows about
  // one frame either way.
  EXPECT_NEAR(2.0, ProbeDouble(v, "nb_frames") / 25.0, 0.041);
  const auto a = Probe(target, "a:0");
  EXPECT_EQ("mp3", a.count("codec_name") ? a.at("codec_name") : "");
  const std::vector<short> sound = DecodedMono(target);
  EXPECT_NEAR(2.0, static_cast<double>(sound.size()) / 44100, 0.1);
  // AVSEQ01 carries the 500 Hz tone, so the MP3 audio must decode back to it.
  EXPECT_NEAR(500, ToneHz(sound), 10);
}

}  // namespace
