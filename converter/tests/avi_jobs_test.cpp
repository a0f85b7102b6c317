// AVI and MPEG-4 jobs end to end, checked with ffprobe: codec tags, durations, and sound that
// stays with the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "converter/tests/job_runner.h"
#include "platform/base/tests/temp_folder.h"
#include "platform/media/codecs/audio_codecs.h"
#include "platform/media/codecs/codec_state.h"

using namespace convert_test;

namespace {

std::vector<BYTE> AudioFormat(WORD tag, DWORD rate, int channels, DWORD avgBytes) {
  for (auto& f : StandardAudioFormats(tag)) {
    const WAVEFORMATEX h = WaveHeaderOf(f.format);
    if (h.nSamplesPerSec == rate && h.nChannels == channels && (avgBytes == 0 || h.nAvgBytesPerSec == avgBytes))
      return f.format;
  }
  return {};
}

struct AviCase {
  const char* name;
  const char* source;
  DWORD fourcc;  // 0: uncompressed video
  WORD tag;      // 0: the decoder's audio
  DWORD avgBytes;
  DWORD quality;
  const char* videoCodec;
  const char* videoTag;  // null: not checked
  const char* audioCodec;
  int width;  // of the written picture, at most 3 below the source's (some encoders take multiples of 4)
};

std::ostream& operator<<(std::ostream& os, const AviCase& c) { return os << c.name; }

// Seconds of sound in the file's first audio stream, decoded.
double DecodedSeconds(const std::string& file) {
  const std::string command = "ffmpeg -v error -nostdin -i '" + file + "' -map a:0 -ac 1 -ar 44100 -f s16le -";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[65536];
  std::size_t bytes = 0, n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes += n;
  pclose(pipe);
  return static_cast<double>(bytes) / 2 / 44100;
}

class AviJob : public ::testing::TestWithParam<AviCase> {};

TEST_P(AviJob, WritesTheChosenStreamsForTheSourceDuration) {
  const AviCase c = GetParam();
  TempFolder folder;
  const std::string target = (folder.path() / "out.avi").string();
  const std::vector<BYTE> audio = c.tag ? AudioFormat(c.tag, 44100, 2, c.avgBytes) : std::vector<BYTE>();
  ASSERT_EQ(c.tag != 0, !audio.empty());
  VideoCompressorSelection video{c.fourcc, nullptr, 0};
  AviJobParams params{c.fourcc ? &video : nullptr, audio.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(audio.data()),
                      c.quality};
  CAviConverter job;
  job.SetParams(&params, sizeof params);
  job.SetSource(Fixture(c.source).c_str());
  job.SetTarget(target.c_str());
  int progress = 0;
  const auto events = RunJob(job, std::chrono::seconds(90), &progress);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(Notify, events.back().category);
  EXPECT_EQ(ConversionComplete, events.back().code);
  EXPECT_GE(progress, 9000);

  const auto v = Probe(target, "v:0");
  EXPECT_LE(ProbeDouble(v, "width"), c.width);
  EXPECT_GE(ProbeDouble(v, "width"), c.width - 3);
  EXPECT_EQ(c.videoCodec, v.count("codec_name") ? v.at("codec_name") : "");
  if (c.videoTag) {
    EXPECT_EQ(c.videoTag, v.count("codec_tag_string") ? v.at("codec_tag_string") : "");
  }
  // Within one frame of the source's 3 s.
  EXPECT_NEAR(3.0, ProbeDouble(v, "nb_frames") / 25.0, 0.041);
  const auto a = Probe(target, "a:0");
  EXPECT_EQ(c.audioCodec, a.count("codec_name") ? a.at("codec_name") : "");
  // The container does not state the sound's duration: decode it.
  EXPECT_NEAR(3.0, DecodedSeconds(target), 0.1);
}

const DWORD kDiv4 = MakeFourCC('D', 'I', 'V', '4');
const DWORD kXvid = MakeFourCC('X', 'V', 'I', 'D');
const DWORD kH264 = MakeFourCC('H', '2', '6', '4');
const DWORD kMjpg = MakeFourCC('M', 'J', 'P', 'G');
const DWORD kMsvc = MakeFourCC('M', 'S', 'V', 'C');
const DWORD kHfyu = MakeFourCC('H', 'F', 'Y', 'U');

INSTANTIATE_TEST_SUITE_P(
    Outputs, AviJob,
    ::testing::Values(AviCase{"Uncompressed", "mpeg4_mp3.avi", 0, 0, 0, 10000, "rawvideo", nullptr, "pcm_s16le", 320},
                      AviCase{"Div4Mp3", "ps.mpg", kDiv4, WAVE_FORMAT_MPEGLAYER3, 16000, 7500, "msmpeg4v3", "DIV4", "mp3", 352},
                      AviCase{"XvidAdpcm", "mpeg4_mp3.avi", kXvid, WAVE_FORMAT_ADPCM, 0, 5000, "mpeg4", "XVID", "adpcm_ms", 320},
                      AviCase{"Mpeg4", "h264_aac.mkv", kDiv4, WAVE_FORMAT_MPEGLAYER3, 12000, 10000, "msmpeg4v3", "DIV4", "mp3", 320},
                      // A picture of odd width and height still reaches the file through each compressor.
                      AviCase{"OddDiv4", "odd_size.avi", kDiv4, WAVE_FORMAT_MPEGLAYER3, 12000, 10000, "msmpeg4v3", "DIV4", "mp3", 321},
                      AviCase{"OddXvid", "odd_size.avi", kXvid, WAVE_FORMAT_MPEGLAYER3, 12000, 10000, "mpeg4", "XVID", "mp3", 321},
                      AviCase{"OddH264", "odd_size.avi", kH264, WAVE_FORMAT_MPEGLAYER3, 12000, 10000, "h264", "H264", "mp3", 321},
                      AviCase{"OddMjpg", "odd_size.avi", kMjpg, WAVE_FORMAT_MPEGLAYER3, 12000, 10000, "mjpeg", "MJPG", "mp3", 321},
                      AviCase{"OddMsvc", "odd_size.avi", kMsvc, WAVE_FORMAT_MPEGLAYER3, 12000, 10000, "msvideo1", "MSVC", "mp3", 321},
                      AviCase{"OddHfyu", "odd_size.avi", kHfyu, WAVE_FORMAT_MPEGLAYER3, 12000, 10000, "huffyuv", "HFYU", "mp3", 321},
                      AviCase{"OddUncompressed", "odd_size.avi", 0, 0, 0, 10000, "rawvideo", nullptr, "pcm_s16le", 321}),
    [](const auto& info) { return std::string(info.param.name); });

// The number ffprobe prints for `arguments` about the file; -1 when it prints none.
double ProbeNumber(const std::string& arguments, const std::string& file) {
  const std::string command = "ffprobe -v error " + arguments + " -of default=nw=1:nk=1 '" + file + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  double value = -1;
  if (pipe && std::fscanf(pipe, "%lf", &value) != 1) value = -1;
  if (pipe) pclose(pipe);
  return value;
}

// Pictures a player decodes from the file's first video stream.
int DecodedPictures(const std::string& file) {
  return static_cast<int>(ProbeNumber("-count_frames -select_streams v:0 -show_entries stream=nb_read_frames", file));
}

// Pictures of the file's first video stream shown from `startMs` on (the picture on show at
// the start point included), by their decoded times; the sources have 25 pictures a second.
int PicturesFrom(const std::string& file, DWORD startMs) {
  if (startMs == 0) return DecodedPictures(file);
  const std::string command = "ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time"
                              " -of default=nw=1:nk=1 '" + file + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  // A picture the decoder could give no time (seen on the last picture of a program stream)
  // follows the one before it; the sources run at 25 pictures a second.
  std::vector<double> times;
  for (char line[64]; std::fgets(line, sizeof line, pipe);) {
    char* end = nullptr;
    const double t = std::strtod(line, &end);
    if (end != line) times.push_back(t);
    else if (!times.empty()) times.push_back(times.back() + 0.040);
  }
  pclose(pipe);
  if (times.empty()) return -1;
  const double first = *std::min_element(times.begin(), times.end());
  return static_cast<int>(std::count_if(times.begin(), times.end(),
                                        [&](double time) { return time - first + 0.040 > startMs / 1000.0; }));
}

struct PictureCase {
  const char* name;
  const char* source;
  DWORD fourcc;
  DWORD startMs = 0;  // a start point that is no key frame of the source
};

std::ostream& operator<<(std::ostream& os, const PictureCase& c) { return os << c.name; }

class EveryPicture : public ::testing::TestWithParam<PictureCase> {};

// Every picture of the source reaches the output, whatever the source stamps: MPEG-2 program
// streams leave some pictures without a time stamp of their own, and one may be damaged. From
// a start point, every picture from there on.
TEST_P(EveryPicture, ReachesTheOutput) {
  const PictureCase c = GetParam();
  TempFolder folder;
  const std::string target = (folder.path() / "out.avi").string();
  VideoCompressorSelection video{c.fourcc, nullptr, 0};
  AviJobParams params{&video, nullptr, 10000};
  CAviConverter job;
  job.SetParams(&params, sizeof params);
  job.SetSource(Fixture(c.source).c_str());
  job.SetTarget(target.c_str());
  job.SetStartTime(c.startMs);
  const auto events = RunJob(job, std::chrono::seconds(90));
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(ConversionComplete, events.back().code);
  const int source = PicturesFrom(Fixture(c.source), c.startMs);
  ASSERT_GT(source, 30);
  EXPECT_EQ(source, DecodedPictures(target));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, EveryPicture,
    ::testing::Values(PictureCase{"Mpeg2WithBFrames", "mpeg2_b.vob", kDiv4},
                      PictureCase{"Mpeg2WithoutBFrames", "mpeg2_nob.vob", kDiv4},
                      PictureCase{"Mpeg2WithoutBFramesToH264", "mpeg2_nob.vob", kH264},
                      PictureCase{"Mpeg2FieldCoded", "mpeg2_field.vob", kDiv4},
                      PictureCase{"Mpeg2DamagedStamp", "mpeg2_damaged.vob", kDiv4},
                      PictureCase{"Mpeg1", "ps.mpg", kDiv4},
                      PictureCase{"H264", "h264_aac.mkv", kDiv4},
                      PictureCase{"Mpeg4Part2", "mpeg4_mp3.avi", kDiv4},
                      PictureCase{"Mpeg4Part2WithBFrames", "xvid_b.avi", kDiv4},
                      PictureCase{"Mpeg2WithBFramesFromAPoint", "mpeg2_b.vob", kDiv4, 1490},
                      PictureCase{"Mpeg2WithoutBFramesFromAPoint", "mpeg2_nob.vob", kDiv4, 1490}),
    [](const auto& info) { return std::string(info.param.name); });

// Progress follows the stream that is behind: the sound of a clip is written at once while a
// slow compressor takes its pictures one by one, and the job is not half done until about half
// of its time has passed.
TEST(AviJobProgress, FollowsTheSlowestStream) {
  TempFolder folder;
  const std::string target = (folder.path() / "slow.avi").string();
  VideoCompressorSelection video{MakeFourCC('c', 'v', 'i', 'd'), nullptr, 0};
  AviJobParams params{&video, nullptr, 10000};
  CAviConverter job;
  job.SetParams(&params, sizeof params);
  job.SetSource(Fixture("small.avi").c_str());
  job.SetTarget(target.c_str());
  auto events = std::make_shared<platform::MessageQueueTarget>();
  HWND window = platform::RegisterWindowTarget(events);
  job.SetNotifyWindow(window, kNotifyMessage, 0);
  const auto begin = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(); };
  job.Start();
  double halfAt = -1, doneAt = -1;
  while (doneAt < 0 && seconds() < 60) {
    platform::Message m;
    events->Take(&m, 10);
    if (halfAt < 0 && job.GetProgress() >= 5000) halfAt = seconds();
    int category = 0, code = 0;
    std::intptr_t param = 0;
    while (job.GetEvent(&category, &code, &param))
      if (category == Notify && code == ConversionComplete) doneAt = seconds();
  }
  job.Stop();
  platform::UnregisterWindowTarget(window);
  ASSERT_GT(doneAt, 0);
  ASSERT_GT(halfAt, 0);
  EXPECT_GT(halfAt, doneAt * 0.25) << "half done at " << halfAt << " s of " << doneAt << " s";
}

// The time (s) and mean brightness (0..255) of every picture a player decodes from the file.
std::vector<std::pair<double, double>> PictureLevels(const std::string& file) {
  std::vector<std::pair<double, double>> out;
  const std::string command = "ffprobe -v error -f lavfi -i \"movie='" + file +
                              "',signalstats\" -show_entries frame=pts_time:frame_tags=lavfi.signalstats.YAVG -of csv=p=0";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  double t = 0, y = 0;
  char line[256];
  while (std::fgets(line, sizeof line, pipe))
    if (std::sscanf(line, "%lf,%lf", &t, &y) == 2) out.emplace_back(t, y);
  pclose(pipe);
  return out;
}

// Times (s) at which the picture turns white and at which a click starts.
std::vector<double> WhiteOnsets(const std::vector<std::pair<double, double>>& levels) {
  std::vector<double> out;
  bool white = false;
  for (const auto& [t, y] : levels) {
    if (y > 128 && !white) out.push_back(t);
    white = y > 128;
  }
  return out;
}

std::vector<double> WhiteOnsets(const std::string& file) { return WhiteOnsets(PictureLevels(file)); }

std::vector<double> ClickOnsets(const std::string& file) {
  std::vector<double> out;
  const std::string command = "ffmpeg -v error -nostdin -i '" + file + "' -map a:0 -ac 1 -ar 44100 -f s16le -";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  short sample = 0;
  long index = 0, lastLoud = -100000;
  while (std::fread(&sample, sizeof sample, 1, pipe) == 1) {
    if (std::abs(sample) > 8000) {
      if (index - lastLoud > 44100 / 2) out.push_back(static_cast<double>(index) / 44100);
      lastLoud = index;
    }
    ++index;
  }
  pclose(pipe);
  return out;
}

struct SyncCase {
  const char* name;
  const char* source;
  DWORD startMs;  // 1500 is no key frame of the source
  DWORD fourcc;
  WORD tag;       // 0: the decoder's sound
  double within = 0.041;  // seconds between a flash and its click (one frame; less where the sound is exact)
};

std::ostream& operator<<(std::ostream& os, const SyncCase& c) { return os << c.name; }

class SyncJob : public ::testing::TestWithParam<SyncCase> {};

// Every white picture starts within one frame of its click, from the start and from a point.
// Converts `source` from `startMs` into `target`: pictures through the compressor `fourcc`,
// sound in the first 44.1 kHz stereo format of `tag` (0: the decoder's).
void ConvertFlashesAndClicks(const char* source, DWORD fourcc, WORD tag, DWORD startMs, const std::string& target) {
  const std::vector<BYTE> audio = tag ? AudioFormat(tag, 44100, 2, 0) : std::vector<BYTE>();
  ASSERT_EQ(tag != 0, !audio.empty());
  VideoCompressorSelection video{fourcc, nullptr, 0};
  AviJobParams params{&video, audio.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(audio.data()), 10000};
  CAviConverter job;
  job.SetParams(&params, sizeof params);
  job.SetSource(Fixture(source).c_str());
  job.SetTarget(target.c_str());
  job.SetStartTime(startMs);
  const auto events = RunJob(job);
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(ConversionComplete, events.back().code);
}

TEST_P(SyncJob, SoundStaysWithThePicture) {
  const SyncCase c = GetParam();
  TempFolder folder;
  const std::string target = (folder.path() / "sync.avi").string();
  ASSERT_NO_FATAL_FAILURE(ConvertFlashesAndClicks(c.source, c.fourcc, c.tag, c.startMs, target));
  const std::vector<double> white = WhiteOnsets(target), clicks = ClickOnsets(target);
  ASSERT_GE(white.size(), 2u);
  ASSERT_EQ(white.size(), clicks.size());
  for (std::size_t i = 0; i < white.size(); ++i) EXPECT_NEAR(white[i], clicks[i], c.within) << i;
  // The first flash after the start point is at the next whole second.
  const double start = c.startMs / 1000.0;
  const double first = std::ceil(start) - start;
  EXPECT_NEAR(first, white.front(), c.within);
}

INSTANTIATE_TEST_SUITE_P(StartPoints, SyncJob,
                         ::testing::Values(SyncCase{"Whole", "sync.avi", 0, kDiv4, 0},
                                           SyncCase{"FromAPoint", "sync.avi", 1500, kDiv4, 0},
                                           SyncCase{"MjpgImaAdpcmWhole", "sync.avi", 0, kMjpg, WAVE_FORMAT_IMA_ADPCM},
                                           SyncCase{"MjpgImaAdpcmFromAPoint", "sync.avi", 1500, kMjpg, WAVE_FORMAT_IMA_ADPCM},
                                           SyncCase{"MpegPsWhole", "sync.vob", 0, kMjpg, WAVE_FORMAT_IMA_ADPCM},
                                           SyncCase{"MpegPsFromAPoint", "sync.vob", 1500, kMjpg, WAVE_FORMAT_IMA_ADPCM},
                                           // B-frames in AVI: the decoder gives each picture out a packet
                                           // late. PCM sound: each flash on the frame of its click (from a
                                           // point between two frames, within a frame).
                                           SyncCase{"Mpeg4BFramesWhole", "xvid_b.avi", 0, kDiv4, 0, 0.02},
                                           SyncCase{"Mpeg4BFramesFromAPoint", "xvid_b.avi", 1500, kDiv4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OffsetCase {
  std::string name;
  const char* source;
  double soundAfterPicture;  // seconds from each white picture to its click in the source
  double firstPicture;       // when the first picture belongs, from the start of the first stream
  DWORD fourcc;
  WORD tag;  // 0: the decoder's sound (PCM)
};

std::ostream& operator<<(std::ostream& os, const OffsetCase& c) { return os << c.name; }

class OffsetJob : public ::testing::TestWithParam<OffsetCase> {};

// The time of the first picture a player decodes from the file's first video stream.
double FirstPictureTime(const std::string& file) {
  const std::string command = "ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time"
                              " -read_intervals %+#1 -of default=nw=1:nk=1 '" + file + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  double time = -1;
  if (pipe && std::fscanf(pipe, "%lf", &time) != 1) time = -1;
  if (pipe) pclose(pipe);
  return time;
}

// Sound and picture that start at different times keep their distance: the stream that starts
// later starts later in the file too (silence before the sound, no picture before the first),
// and every picture is kept.
TEST_P(OffsetJob, EachStreamKeepsItsStartBesideTheOther) {
  const OffsetCase c = GetParam();
  TempFolder folder;
  const std::string target = (folder.path() / "offset.avi").string();
  ASSERT_NO_FATAL_FAILURE(ConvertFlashesAndClicks(c.source, c.fourcc, c.tag, 0, target));
  const std::vector<double> white = WhiteOnsets(target), clicks = ClickOnsets(target);
  ASSERT_GE(white.size(), 3u);
  ASSERT_EQ(white.size(), clicks.size());
  for (std::size_t i = 0; i < white.size(); ++i)
    EXPECT_NEAR(c.soundAfterPicture, clicks[i] - white[i], 0.041) << "flash " << i << " at " << white[i];
  EXPECT_NEAR(c.firstPicture, FirstPictureTime(target), 0.041);
  EXPECT_EQ(DecodedPictures(Fixture(c.source)), DecodedPictures(target));
}

// Each source through the MPEG-4 output (DIV4 and MP3) and through AVI with the decoder's sound.
std::vector<OffsetCase> OffsetCases() {
  const OffsetCase sources[] = {{"SoundLateMp4", "sound_late.mp4", 0.48, 0.0, 0, 0},
                                {"PictureLateMp4", "picture_late.mp4", -0.30, 0.3, 0, 0},
                                {"SoundLateMpeg2Ps", "sound_late.vob", 0.29, 0.0, 0, 0},
                                {"BothAtZero", "sync.avi", 0.0, 0.0, 0, 0}};
  std::vector<OffsetCase> cases;
  for (const OffsetCase& source : sources) {
    cases.push_back({source.name + "ToMpeg4", source.source, source.soundAfterPicture, source.firstPicture, kDiv4,
                     WAVE_FORMAT_MPEGLAYER3});
    cases.push_back({source.name + "ToAviWithPcm", source.source, source.soundAfterPicture, source.firstPicture, kMjpg, 0});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sources, OffsetJob, ::testing::ValuesIn(OffsetCases()),
                         [](const auto& info) { return info.param.name; });

struct RecordingCase {
  std::string name;
  const char* source;
  DWORD fourcc;
  WORD tag;  // 0: the decoder's sound (PCM)
  bool flashFirst;  // the recording starts with a flash and each beep is 0.29 s after its flash
};

std::ostream& operator<<(std::ostream& os, const RecordingCase& c) { return os << c.name; }

class RecordingJob : public ::testing::TestWithParam<RecordingCase> {};

// The time (s) at which a stream of the file starts (`stream`: "v:0", "a:0"), or the file.
double StartTime(const std::string& file, const std::string& stream) {
  return ProbeNumber(stream.empty() ? "-show_entries format=start_time"
                              : "-select_streams " + stream + " -show_entries stream=start_time",
               file);
}

// How far (s) each beep is from its flash, on the file's own clock (`levels`: its pictures').
std::vector<double> FlashToBeep(const std::string& file, const std::vector<std::pair<double, double>>& levels) {
  const std::vector<double> white = WhiteOnsets(levels), clicks = ClickOnsets(file);
  const double soundStart = StartTime(file, "a:0");  // the sound is decoded from its first sample
  std::vector<double> out;
  for (std::size_t i = 0; i < std::min(white.size(), clicks.size()); ++i) out.push_back(soundStart + clicks[i] - white[i]);
  return out;
}

// A recording of 250 pictures with a flash and a beep every second, the sound starting after
// the picture, muxed as recorders do: the converted file holds every picture a player decodes
// from it, the first of them first (as far from the start as in the recording), and each flash
// as far from its beep as in the recording.
TEST_P(RecordingJob, KeepsEveryPictureFromTheFirst) {
  const RecordingCase c = GetParam();
  const std::string source = Fixture(c.source);
  ASSERT_EQ(250, DecodedPictures(source));
  const auto sourceLevels = PictureLevels(source);
  const std::vector<double> sourceDistances = FlashToBeep(source, sourceLevels);
  ASSERT_FALSE(sourceLevels.empty());
  ASSERT_EQ(10u, sourceDistances.size());
  if (c.flashFirst) {
    ASSERT_GT(sourceLevels.front().second, 128) << "the recording's first picture is a flash";
    for (const double distance : sourceDistances) ASSERT_NEAR(0.29, distance, 0.021) << "the recording's own distance";
  }
  TempFolder folder;
  const std::string target = (folder.path() / "recording.avi").string();
  ASSERT_NO_FATAL_FAILURE(ConvertFlashesAndClicks(c.source, c.fourcc, c.tag, 0, target));
  EXPECT_EQ(250, DecodedPictures(target));
  const auto levels = PictureLevels(target);
  ASSERT_FALSE(levels.empty());
  EXPECT_NEAR(sourceLevels.front().second, levels.front().second, 24) << "the first picture is not the recording's";
  // Pictures are written in slots of 0.04 s.
  EXPECT_NEAR(sourceLevels.front().first - StartTime(source, ""), levels.front().first, 0.021);
  const std::vector<double> distances = FlashToBeep(target, levels);
  ASSERT_EQ(sourceDistances.size(), distances.size());
  for (std::size_t i = 0; i < distances.size(); ++i)
    EXPECT_NEAR(sourceDistances[i], distances[i], 0.041) << "flash " << i;
}

// Each way of muxing through the MPEG-4 output (DIV4 and MP3); the open GOP also through AVI
// with the decoder's sound and through H.264 (a compressor that holds pictures back) with IMA
// ADPCM.
std::vector<RecordingCase> RecordingCases() {
  struct Source {
    const char* name;
    const char* file;
    bool flashFirst;
  };
  const Source sources[] = {{"LateSound", "rec_late.vob", true},
                            {"LateSoundNoMuxDelay", "rec_late_nodelay.vob", true},
                            {"LateSoundLongPreload", "rec_late_preload.vob", true},
                            {"SilenceFirst", "rec_silence.vob", true},
                            {"OpenGopCut", "rec_open_gop.vob", false}};
  std::vector<RecordingCase> cases;
  for (const Source& s : sources)
    cases.push_back({std::string(s.name) + "ToMpeg4", s.file, kDiv4, WAVE_FORMAT_MPEGLAYER3, s.flashFirst});
  // The recording whose first picture carries no time, through the other outputs as well.
  cases.push_back({"OpenGopCutToAviWithPcm", "rec_open_gop.vob", kMjpg, 0, false});
  cases.push_back({"OpenGopCutToH264", "rec_open_gop.vob", kH264, WAVE_FORMAT_IMA_ADPCM, false});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Recordings, RecordingJob, ::testing::ValuesIn(RecordingCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
