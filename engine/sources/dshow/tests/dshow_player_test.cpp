// The file player against generated media: null sound output, offscreen video.
#include "engine/sources/dshow/dshow_player.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

#include "platform/audio/pcm_capture.h"
#include "platform/base/messages.h"
#include "platform/base/tests/log_capture.h"
#include "platform/base/text_encoding.h"
#include "platform/media/ffmpeg/demux_filter.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait.h"

namespace {

std::string Fixture(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/media/" + name;
}
std::string Address(const std::string& name) { return "file:" + Fixture(name); }
std::string SeekFixture(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/seek/" + name;
}

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("MORVANE_AUDIO", "null", 0);
    static int argc = 1;
    static char arg0[] = "dshow_test";
    static char* argv[] = {arg0, nullptr};
    app_ = new QApplication(argc, argv);
  }
  QApplication* app_ = nullptr;
};
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Event {
  int category, code;
  std::intptr_t param;
};

struct Player {
  ComPtr<IVMPlayer> player = ComPtr<IVMPlayer>::Attach(CreateDShowPlayer());
  IVMPlayer* operator->() { return player.Get(); }

  std::vector<Event> Drain() {
    std::vector<Event> out;
    Event e{};
    while (player->GetEvent(&e.category, &e.code, &e.param, 0) == 0) out.push_back(e);
    return out;
  }
  // Waits for an event with `code`, pumping Qt meanwhile.
  bool WaitFor(int code, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      for (const Event& e : Drain())
        if (e.code == code) return true;
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

std::vector<BYTE> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct OpenCase {
  const char* file;
  int hasVideo;
  int hasAudio;
  int durationMs;
};
class OpensFile : public ::testing::TestWithParam<OpenCase> {};

// A short Standard MIDI File: one note of half a second at 120 bpm.
std::vector<BYTE> ShortMidi() {
  std::vector<BYTE> track = {0x00, 0xC0, 0x00,              // program 0
                             0x00, 0x90, 0x3C, 0x64,        // note on C4
                             0x81, 0x70, 0x80, 0x3C, 0x40,  // 240 ticks later: note off
                             0x00, 0xFF, 0x2F, 0x00};       // end of track
  std::vector<BYTE> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0,
                           static_cast<BYTE>(track.size())};
  smf.insert(smf.end(), track.begin(), track.end());
  return smf;
}

std::string WriteTemp(const std::string& name, const std::vector<BYTE>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Mean absolute sample of one channel of captured 16-bit stereo PCM.
double Level(const platform::audio::CapturedStream& s, int channel) {
  const std::size_t frames = s.pcm.size() / 4;
  double sum = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    std::int16_t v;
    std::memcpy(&v, s.pcm.data() + i * 4 + static_cast<std::size_t>(channel) * 2, 2);
    sum += std::abs(static_cast<int>(v));
  }
  return frames ? sum / static_cast<double>(frames) : 0.0;
}

}  // namespace

TEST_P(OpensFile, OpensWithStreamsAndLength) {
  const OpenCase c = GetParam();
  Player p;
  p.Drain();
  ASSERT_EQ(p->Open(Address(c.file).c_str()), 0) << c.file;
  std::vector<Event> events = p.Drain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, kEventStateChanged);
  EXPECT_EQ(events[0].param, kStateStopped);
  EXPECT_EQ(events[1].code, kEventMediaChanged);
  int yes = -1;
  ASSERT_EQ(p->HasVideo(&yes), 0);
  EXPECT_EQ(yes, c.hasVideo);
  ASSERT_EQ(p->HasAudio(&yes), 0);
  EXPECT_EQ(yes, c.hasAudio);
  int ms = 0;
  ASSERT_EQ(p->GetDuration(&ms), 0);
  EXPECT_NEAR(ms, c.durationMs, 120);
  int w = 0, h = 0;
  if (c.hasVideo) {
    ASSERT_EQ(p->GetVideoSize(&w, &h), 0);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
  } else {
    EXPECT_EQ(p->GetVideoSize(&w, &h), 1);
  }
  EXPECT_EQ(p->GrabFrame(1, 0, nullptr), c.hasVideo ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(Containers, OpensFile,
                         ::testing::Values(OpenCase{"program.mpg", 1, 1, 3000}, OpenCase{"pcm.avi", 1, 1, 3000},
                                           OpenCase{"clip.mp4", 1, 1, 3000}, OpenCase{"clip.wmv", 1, 1, 3000},
                                           OpenCase{"mono8.wav", 0, 1, 1000}, OpenCase{"stereo8.wav", 0, 1, 1000},
                                           OpenCase{"mono16.wav", 0, 1, 1000}, OpenCase{"stereo16.wav", 0, 1, 1000},
                                           OpenCase{"mono24.wav", 0, 1, 1000}, OpenCase{"stereo24.wav", 0, 1, 1000}));

TEST(DShowPlayer, DamagedFileFailsWithoutEvents) {
  Player p;
  p.Drain();
  EXPECT_EQ(p->Open(Address("damaged.avi").c_str()), 1);
  EXPECT_TRUE(p.Drain().empty());
  int state = 0;
  p->GetState(&state);
  EXPECT_EQ(state, kStateNoMedia);
  EXPECT_EQ(p->Play(0), 2);
  EXPECT_EQ(p->Open("file:"), 4);
  EXPECT_EQ(p->Open(nullptr), 4);
}

TEST(DShowPlayer, PathsLongerThanTheOldLimitOpenTheRightFile) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / std::string(120, 'a') / std::string(120, 'b');
  fs::create_directories(dir);
  const fs::path file = dir / "long-path-stereo16.wav";
  fs::copy_file(Fixture("stereo16.wav"), file, fs::copy_options::overwrite_existing);
  ASSERT_GT(file.string().size(), 260u);
  Player p;
  ASSERT_EQ(p->Open(("file:" + file.string()).c_str()), 0);
  int ms = 0;
  p->GetDuration(&ms);
  EXPECT_NEAR(ms, 1000, 60);
  p->Close(0);
  fs::remove_all(fs::path(::testing::TempDir()) / std::string(120, 'a'));
}

TEST(DShowPlayer, MediaInfoNamesFromContainer) {
  Player p;
  MediaInfo info;
  std::memset(&info, 0x55, sizeof info);
  ASSERT_EQ(p->GetMediaInfo(Address("clip.wmv").c_str(), &info), 0);
  EXPECT_STREQ(info.author, "Morvane Tester");
  EXPECT_STREQ(info.title, "测试标题 Clip");
  EXPECT_NEAR(info.durationMs, 3000, 120);
  EXPECT_EQ(info.flags, 0);
  EXPECT_EQ(p->GetMediaInfo(Fixture("clip.wmv").c_str(), &info), 4) << "only file: addresses";
  EXPECT_EQ(p->GetMediaInfo(Address("clip.wmv").c_str(), nullptr), 4);
  EXPECT_EQ(p->GetMediaInfo(nullptr, &info), 4) << "no media open";
}

TEST(DShowPlayer, LongTitleIsCutAtACharacterBoundaryWithItsTerminator) {
  Player p;
  MediaInfo info;
  std::memset(&info, 0x55, sizeof info);
  ASSERT_EQ(p->GetMediaInfo(Address("long-title.wma").c_str(), &info), 0);
  const std::size_t length = strnlen(info.title, sizeof info.title);
  ASSERT_LT(length, sizeof info.title) << "the field stays terminated";
  EXPECT_EQ(length, 126u) << "42 three-byte characters fit in 127 bytes";
  EXPECT_TRUE(platform::IsValidUtf8(std::string_view(info.title, length)));
}

TEST(DShowPlayer, MidiWrittenByTheTestPlaysAndHasNoContentNames) {
  const std::string path = WriteTemp("short.mid", ShortMidi());
  Player p;
  MediaInfo info;
  EXPECT_EQ(p->GetMediaInfo(("file:" + path).c_str(), &info), 1) << "no filter answers names";
  EXPECT_GT(info.durationMs, 400);
  EXPECT_EQ(info.author[0], 0);
  ASSERT_EQ(p->Open(("file:" + path).c_str()), 0);
  int yes = -1;
  p->HasAudio(&yes);
  EXPECT_EQ(yes, 1);
  p->HasVideo(&yes);
  EXPECT_EQ(yes, 0);
  ASSERT_EQ(p->Play(0), 0);
  EXPECT_TRUE(p.WaitFor(kEventEndOfMedia, 5000));
}

TEST(DShowPlayer, TwentyFourBitSoundPlaysWithoutTheTap) {
  Player p;
  ASSERT_EQ(p->Open(Address("stereo24.wav").c_str()), 0);
  EXPECT_EQ(p->SetChannelMode(1, kChannelLeftToBoth), 2);
  int mode = 0;
  EXPECT_EQ(p->GetChannelMode(&mode), 2);
  EXPECT_EQ(p->GetChannelMode(nullptr), 1);
  ASSERT_EQ(p->Play(0), 0);
  EXPECT_TRUE(p.WaitFor(kEventEndOfMedia, 5000));
}

struct ModeCase {
  int mode;
  bool leftLoud, rightLoud;
};
class ChannelModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ChannelModes, ReachTheSoundOutput) {
  const ModeCase c = GetParam();
  platform::audio::StartPcmCapture();
  {
    Player p;
    p->SetChannelMode(0, c.mode);
    ASSERT_EQ(p->Open(Address("left-only.wav").c_str()), 0);
    EXPECT_EQ(p->SetChannelMode(1, c.mode), 0) << "the tap is connected for 16-bit stereo";
    int mode = 0;
    ASSERT_EQ(p->GetChannelMode(&mode), 0);
    EXPECT_EQ(mode, c.mode);
    ASSERT_EQ(p->Play(0), 0);
    ASSERT_TRUE(p.WaitFor(kEventEndOfMedia, 5000));
  }
  auto streams = platform::audio::StopPcmCapture();
  ASSERT_FALSE(streams.empty());
  const auto& s = streams.back();
  ASSERT_EQ(s.format.channels, 2u);
  const double left = Level(s, 0), right = Level(s, 1);
  const double full = 0.5 * 32767 * 2 / 3.14159;  // mean |sine| at half scale
  EXPECT_NEAR(left, c.leftLoud ? (c.mode == 4 ? full / 2 : full) : 0.0, full * 0.1) << "mode " << c.mode;
  EXPECT_NEAR(right, c.rightLoud ? (c.mode == 4 ? full / 2 : full) : 0.0, full * 0.1) << "mode " << c.mode;
}

INSTANTIATE_TEST_SUITE_P(Modes, ChannelModes,
                         ::testing::Values(ModeCase{1, true, false}, ModeCase{2, true, true}, ModeCase{3, false, false},
                                           ModeCase{4, true, true}));

TEST(DShowPlayer, GrabFrameGivesTheTestPictureAndItsBitmap) {
  Player p;
  ASSERT_EQ(p->Open(Address("pcm.avi").c_str()), 0);
  IVMFrame* raw = nullptr;
  ASSERT_EQ(p->GrabFrame(0, 1000, &raw), 0);
  ComPtr<IVMFrame> frame = ComPtr<IVMFrame>::Attach(raw);
  const std::string path = ::testing::TempDir() + "grab.bmp";
  ASSERT_EQ(frame->SaveAsBmp(path.c_str()), 0);
  const std::vector<BYTE> got = ReadFile(path);
  const std::vector<BYTE> want = ReadFile(Fixture("testsrc-1s.bmp"));
  ASSERT_EQ(got.size(), 230454u);
  ASSERT_EQ(want.size(), 230454u);
  // Points in flat areas of the test picture; the clip is lossy, so allow some error.
  const int points[][2] = {{20, 20}, {300, 20}, {160, 120}, {40, 200}, {280, 220}, {100, 60}, {220, 180}};
  for (const auto& pt : points) {
    const std::size_t offset = 54 + static_cast<std::size_t>(239 - pt[1]) * 960 + static_cast<std::size_t>(pt[0]) * 3;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got[offset + k], want[offset + k], 40) << "pixel " << pt[0] << "," << pt[1] << " byte " << k;
  }
  std::remove(path.c_str());
  EXPECT_EQ(p->GrabFrame(0, 1000, nullptr), 4);
}

// At the end of the file, where a player stands after playing, and in the second half of the
// last picture's time the last picture is grabbed (an accurate seek there finds none of its
// own). Far past the end there is nothing to grab: the call fails at once instead of holding
// the client for the capture's whole wait.
TEST(DShowPlayer, GrabFrameAtTheEndGivesTheLastPictureAndPastItFailsAtOnce) {
  Player p;
  ASSERT_EQ(p->Open(Address("pcm.avi").c_str()), 0);
  int duration = 0;
  ASSERT_EQ(p->GetDuration(&duration), 0);
  const struct { int ms; int result; } cases[] = {{duration - 10, 0}, {duration, 0}, {duration + 5000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    IVMFrame* raw = nullptr;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(p->GrabFrame(0, c.ms, &raw), c.result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(raw != nullptr, c.result == 0);
    if (raw) raw->Release();
  }
  IVMFrame* raw = nullptr;
  ASSERT_EQ(p->GrabFrame(0, duration / 2, &raw), 0);
  raw->Release();
}

// The grabbed picture is the one shown at the time asked for: the key frame before it is
// decoded on up to it. Pictures are told apart by their mean difference from ffmpeg's
// pictures n-1, n and n+1 (a scrolling pattern: neighbours differ everywhere). The times lie
// inside groups of pictures (a Video CD-like stream with groups of 15, long groups of 100).
double MeanDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  if (a.size() != b.size() || a.size() <= 54) return 1e9;
  double sum = 0;
  for (std::size_t i = 54; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size() - 54);
}

// Which of the pictures first-1 .. first+1 of `stem` (reference <stem>-<n>.bmp) `frame` is
// nearest to, with its difference.
std::pair<int, double> NearestPicture(IVMFrame* frame, const std::string& stem, int n) {
  // Named per process: other test processes (ctest -j, other builds' passes) grab the same
  // pictures at the same time.
  const std::string path =
      ::testing::TempDir() + "grab-" + std::to_string(getpid()) + "-" + stem + "-" + std::to_string(n) + ".bmp";
  if (frame->SaveAsBmp(path.c_str()) != 0) return {-1, 0};
  const std::vector<BYTE> got = ReadFile(path);
  std::remove(path.c_str());
  std::pair<int, double> best{-1, 1e9};
  for (int k = n - 1; k <= n + 1; ++k) {
    const double d = MeanDifference(got, ReadFile(SeekFixture(stem + "-" + std::to_string(k) + ".bmp")));
    if (d < best.second) best = {k, d};
  }
  return best;
}

struct GrabCase {
  const char* file;
  int picture;  // 25 pictures a second
};
void PrintTo(const GrabCase& c, std::ostream* os) { *os << c.file << " at picture " << c.picture; }
class GrabFrameAt : public ::testing::TestWithParam<GrabCase> {};

TEST_P(GrabFrameAt, GivesThePictureAtTheTime) {
  const GrabCase& c = GetParam();
  Player p;
  ASSERT_EQ(p->Open(("file:" + SeekFixture(c.file)).c_str()), 0);
  std::string stem = c.file;
  std::replace(stem.begin(), stem.end(), '.', '-');
  IVMFrame* raw = nullptr;
  ASSERT_EQ(p->GrabFrame(0, c.picture * 40 + 10, &raw), 0);
  ComPtr<IVMFrame> frame = ComPtr<IVMFrame>::Attach(raw);
  const auto [picture, difference] = NearestPicture(frame.Get(), stem, c.picture);
  EXPECT_EQ(picture, c.picture);
  EXPECT_LT(difference, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Sources, GrabFrameAt,
                         ::testing::Values(GrabCase{"vcd.mpg", 25}, GrabCase{"vcd.mpg", 38},
                                           GrabCase{"long-gop.mp4", 38}, GrabCase{"long-gop.mp4", 87},
                                           GrabCase{"long-gop.avi", 87}),
                         [](const ::testing::TestParamInfo<GrabCase>& info) {
                           std::string name = std::string(info.param.file) + "_" + std::to_string(info.param.picture);
                           std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                           return name;
                         });

// Paused, GrabFrame(-1) gives the picture on screen: after a seek, the one at the target;
// after a frame step, the next one.
class GrabPausedPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(GrabPausedPicture, GivesThePictureShown) {
  const std::string file = GetParam();
  std::string stem = file;
  std::replace(stem.begin(), stem.end(), '.', '-');
  Player p;
  ASSERT_EQ(p->Open(("file:" + SeekFixture(file)).c_str()), 0);
  ASSERT_EQ(p->Play(0), 0);
  ASSERT_EQ(p->Pause(0), 0);
  ASSERT_EQ(p->SetPosition(0, 37 * 40 + 10), 0);
  // The seek's picture arrives first: a step asked before it would end at that picture.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (const int shown : {37, 38}) {
    SCOPED_TRACE(shown);
    // The position reaches the picture once the step has been shown (no fixed pause: a
    // sanitizer's pace is several times slower).
    int ms = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         (p->GetPosition(&ms) != 0 || ms < shown * 40) && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ms / 40, shown);
    IVMFrame* raw = nullptr;
    ASSERT_EQ(p->GrabFrame(0, -1, &raw), 0);
    ComPtr<IVMFrame> frame = ComPtr<IVMFrame>::Attach(raw);
    EXPECT_EQ(NearestPicture(frame.Get(), stem, shown).first, shown);
    if (shown == 37) {
      ASSERT_EQ(p->StepFrame(0), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, GrabPausedPicture, ::testing::Values("vcd.mpg", "long-gop.mp4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

int ThreadCount() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                        std::filesystem::directory_iterator()));
}

// Picture capture costs nothing until a picture is asked for: Open cues no second graph
// (its decoder, pictures and read-ahead stayed beside the whole playback), and a grab decodes
// without the threaded context that a window's decoder keeps ready for far seeks.
TEST(DShowPlayer, PictureCaptureStartsNoThreadsBeforeItsFirstGrabAndFewAfterIt) {
  std::thread([] {}).join();  // a sanitizer's helper thread comes with the first thread start
  Player p;
  const int before = ThreadCount();
  ASSERT_EQ(p->Open(("file:" + SeekFixture("long-gop.mp4")).c_str()), 0);
  const int opened = ThreadCount();
  IVMFrame* raw = nullptr;
  ASSERT_EQ(p->GrabFrame(0, 200, &raw), 0);  // a short lead-in, decoded by one thread
  ComPtr<IVMFrame> frame = ComPtr<IVMFrame>::Attach(raw);
  const int grabbed = ThreadCount();
  EXPECT_LE(opened, before + 1) << "the spectrum tap's thread only";
  EXPECT_LE(grabbed, opened + 2) << "the second graph's reader and delivery threads only";
  int bytes = 0;
  ASSERT_EQ(frame->GetImageSize(0, &bytes), 0);
  EXPECT_GT(bytes, 0);
}

TEST(DShowPlayer, AudioOnlyFileCannotGrab) {
  Player p;
  ASSERT_EQ(p->Open(Address("stereo16.wav").c_str()), 0);
  EXPECT_EQ(p->GrabFrame(1, 0, nullptr), 2);
  IVMFrame* frame = nullptr;
  EXPECT_EQ(p->GrabFrame(0, 0, &frame), 1);
  EXPECT_EQ(frame, nullptr);
}

TEST(DShowPlayer, StepFrameAdvancesOneFrame) {
  Player p;
  ASSERT_EQ(p->Open(Address("clip.mp4").c_str()), 0);
  ASSERT_EQ(p->StepFrame(1), 0);
  p.Drain();
  ASSERT_EQ(p->StepFrame(0), 0);
  // Only a playing player pauses first; a stopped one keeps its state and posts nothing.
  EXPECT_FALSE(p.WaitFor(kEventStateChanged, 100));
  int state = 0;
  p->GetState(&state);
  EXPECT_EQ(state, kStateStopped);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int first = 0;
  ASSERT_EQ(p->GetPosition(&first), 0);
  ASSERT_EQ(p->StepFrame(0), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int second = 0;
  ASSERT_EQ(p->GetPosition(&second), 0);
  EXPECT_EQ(second - first, 40) << "one frame at 25 per second";
}

TEST(DShowPlayer, StepFrameWhilePlayingPausesFirst) {
  Player p;
  ASSERT_EQ(p->Open(Address("clip.mp4").c_str()), 0);
  ASSERT_EQ(p->Play(0), 0);
  p.Drain();
  ASSERT_EQ(p->StepFrame(0), 0);
  const std::vector<Event> events = p.Drain();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].code, kEventStateChanged);
  EXPECT_EQ(events[0].param, kStatePaused);
  EXPECT_EQ(events[1].code, kEventRateChanged);
  EXPECT_EQ(events[1].param, kRatePaused);
  int code = 0;
  ASSERT_EQ(p->GetRate(&code), 0);
  EXPECT_EQ(code, kRatePaused);
}

TEST(DShowPlayer, PlayPauseRateAndSeeking) {
  Player p;
  ASSERT_EQ(p->Open(Address("clip.mp4").c_str()), 0);
  EXPECT_EQ(p->SetRate(0, kRateFast4), 2);
  EXPECT_EQ(p->Pause(0), 0) << "stopped: nothing to do";
  ASSERT_EQ(p->Play(0), 0);
  EXPECT_EQ(p->Play(0), 2);
  ASSERT_EQ(p->Pause(0), 0);
  int code = 0;
  ASSERT_EQ(p->GetRate(&code), 0);
  EXPECT_EQ(code, kRatePaused);
  ASSERT_EQ(p->SetPosition(0, 2000), 0);
  int ms = 0;
  p->GetPosition(&ms);
  EXPECT_EQ(ms, 2000);
  ASSERT_EQ(p->SeekBackward(0, 30), 0);
  p->GetPosition(&ms);
  EXPECT_EQ(ms, 0) << "never before the start";
  ASSERT_EQ(p->SeekForward(0, 1), 0);
  p->GetPosition(&ms);
  EXPECT_EQ(ms, 1000);
  ASSERT_EQ(p->SetRate(0, kRateSlow2), 0);
  int state = 0;
  p->GetState(&state);
  EXPECT_EQ(state, kStatePlaying);
  ASSERT_EQ(p->GetRate(&code), 0);
  EXPECT_EQ(code, kRateSlow2);
  ASSERT_EQ(p->Close(0), 0);
  EXPECT_EQ(p->Close(0), 2);
}

TEST(DShowPlayer, RateZeroWhileStoppedIsRefusedByTheGraph) {
  Player p;
  ASSERT_EQ(p->Open(Address("clip.mp4").c_str()), 0);
  EXPECT_EQ(p->SetRate(0, kRatePaused), 1);
  int state = 0;
  p->GetState(&state);
  EXPECT_EQ(state, kStateStopped);
}

namespace {
// A filter that refuses to pause: the graph cannot run.
class StubbornFilter : public CBaseFilter {
 public:
  StubbornFilter() : CBaseFilter("stubborn", GUID{}) {}
  int GetPinCount() override { return 0; }
  CBasePin* GetPin(int) override { return nullptr; }
  HRESULT Pause() override { return E_FAIL; }
};
class PlayerWithStubbornGraph : public CDShowPlayer {
 public:
  bool RenderSource(IGraphBuilder* graph, const char* path) override {
    return CDShowPlayer::RenderSource(graph, path) && SUCCEEDED(graph->AddFilter(new StubbornFilter(), "stubborn"));
  }
};
}  // namespace

TEST(DShowPlayer, PlayReportsAGraphThatDoesNotRun) {
  ComPtr<IVMPlayer> p = ComPtr<IVMPlayer>::Attach(CreatePlayerObject<PlayerWithStubbornGraph>());
  ASSERT_EQ(p->Open(Address("stereo16.wav").c_str()), 0);
  int category, code;
  std::intptr_t param;
  while (p->GetEvent(&category, &code, &param, 0) == 0) {
  }
  EXPECT_EQ(p->Play(0), 1);
  int state = 0;
  p->GetState(&state);
  EXPECT_EQ(state, kStateStopped);
  EXPECT_NE(p->GetEvent(&category, &code, &param, 0), 0) << "no state or rate event for a failed Play";
}

TEST(DShowPlayer, EndOfMediaIsDeliveredOnce) {
  Player p;
  ASSERT_EQ(p->Open(Address("mono16.wav").c_str()), 0);
  ASSERT_EQ(p->Play(0), 0);
  ASSERT_TRUE(p.WaitFor(kEventEndOfMedia, 4000));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const Event& e : p.Drain()) EXPECT_NE(e.code, kEventEndOfMedia);
}

TEST(DShowPlayer, FileCutShortWhilePlayingIsAPlaybackErrorNotTheEnd) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(::testing::TempDir()) / "cut-short-left-only.wav";
  fs::copy_file(Fixture("left-only.wav"), file, fs::copy_options::overwrite_existing);
  Player p;
  ASSERT_EQ(p->Open(("file:" + file.string()).c_str()), 0);
  // The file loses its second half after it was opened: those bytes can no longer be read.
  fs::resize_file(file, fs::file_size(file) * 6 / 10);
  p.Drain();
  ASSERT_EQ(p->Play(0), 0);
  std::vector<int> codes;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (std::chrono::steady_clock::now() < until) {
    for (const Event& e : p.Drain()) codes.push_back(e.code);
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kEventPlaybackError), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kEventEndOfMedia), 0) << "a read failure is not the end of the file";
  int state = 0;
  p->GetState(&state);
  EXPECT_EQ(state, kStatePlaying) << "the error does not change the state";
  p->Close(0);
  fs::remove(file);
}

namespace {
struct SpectrumRows {
  std::atomic<int> rows{0};
  std::atomic<int> tooHigh{0};
};
void CountRow(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maxHeight, const std::uint8_t* bars, void* user) {
  auto* rows = static_cast<SpectrumRows*>(user);
  ++rows->rows;
  for (int i = 0; i < kind * barCount; ++i)
    if (bars[i] > maxHeight) ++rows->tooHigh;
}
}  // namespace

TEST(DShowPlayer, SpectrumRowsFollowThePlayedSound) {
  Player p;
  ASSERT_EQ(p->Open(Address("stereo16.wav").c_str()), 0);
  SpectrumRows rows;
  ASSERT_EQ(p->SetSpectrumCallback(1, 20, 50, 1, 19, 18, &CountRow, &rows), 0);
  ASSERT_EQ(p->SetSpectrumCallback(0, 20, 50, 1, 19, 18, &CountRow, &rows), 0);
  EXPECT_EQ(p->SetEqualizer(0, 0, nullptr, 0), 0);
  ASSERT_EQ(p->Play(0), 0);
  ASSERT_TRUE(p.WaitFor(kEventEndOfMedia, 5000));
  // One second of sound, one row every 50 ms of it.
  EXPECT_GE(rows.rows.load(), 12);
  EXPECT_LE(rows.rows.load(), 21);
  EXPECT_EQ(rows.tooHigh.load(), 0);
}

TEST(DShowPlayer, EventsAreAnnouncedToTheNotifyWindow) {
  auto target = std::make_shared<platform::MessageQueueTarget>();
  HWND hwnd = platform::RegisterWindowTarget(target);
  Player p;
  ASSERT_EQ(p->SetNotifyWindow(hwnd, 0x465, 7), 0);
  p.Drain();
  platform::Message m;
  while (target->Take(&m, 0)) {
  }
  ASSERT_EQ(p->Open(Address("mono8.wav").c_str()), 0);
  ASSERT_TRUE(target->Take(&m, 0));
  EXPECT_EQ(m.message, 0x465u);
  EXPECT_EQ(m.lParam, 7);
  ASSERT_EQ(p->Play(0), 0);
  // The graph announces its end too; the client then finds EndOfMedia in the queue.
  bool ended = false;
  for (int i = 0; i < 50 && !ended; ++i)
    if (target->Take(&m, 100)) ended = p.WaitFor(kEventEndOfMedia, 10);
  EXPECT_TRUE(ended);
  p->Close(0);
  platform::UnregisterWindowTarget(hwnd);
}

// Another thread asks about the open media while the client thread opens and closes it:
// the reader keeps the graph it looks at alive (the sanitizer builds catch a freed one).
TEST(DShowPlayer, MediaInfoOfTheOpenMediaWhileTheClientClosesIt) {
  Player p;
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0}, described{0};
  std::thread reader([&] {
    while (!stop) {
      MediaInfo info;
      const int result = p->GetMediaInfo(nullptr, &info);
      if (result == 0) {
        ++described;
        EXPECT_STREQ(info.author, "Morvane Tester");
      } else {
        EXPECT_EQ(result, 4) << "no media open";
      }
      ++answered;
    }
  });
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(p->Open(Address("clip.wmv").c_str()), 0);
    const int before = answered;
    while (answered < before + 3) std::this_thread::yield();
    p->Close(0);
  }
  stop = true;
  reader.join();
  EXPECT_GT(described, 0);
}

namespace {
using test_support::LocalHttpServer;

std::string Mp3Folder() {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/mp3player";
}
}  // namespace

// An address given as text reaches the server through FFmpeg's network protocols and plays,
// whatever the case of its scheme. The server does not seek: nothing may take the stream back
// to its start (the Ogg file is larger than the reader's buffer).
TEST(DShowPlayerNetwork, FilesFromAPlainHttpServerPlay) {
  test_support::TempFolder served;
  std::filesystem::copy_file(Mp3Folder() + "/short.mp3", served / "short.mp3");
  std::filesystem::copy_file(test_support::FixturePath("robust/noise-8s.ogg"), served / "noise.ogg");
  std::filesystem::copy_file(test_support::FixturePath("robust/noise-8s.mp3"), served / "noise.mp3");
  LocalHttpServer server(served.Path());
  ASSERT_TRUE(server.Ready());
  const struct {
    const char* prefix;  // a file list names an address as "file:" + the entry
    const char* scheme;
    const char* path;
  } cases[] = {{"", "http", "/short.mp3"},  {"", "HTTP", "/short.mp3"}, {"", "Http", "/short.mp3"},
               {"file:", "HTTP", "/short.mp3"}, {"", "http", "/noise.ogg"},  {"", "http", "/noise.mp3"}};
  for (const auto& c : cases) {
    const std::string address = c.prefix + server.Url(c.scheme, server.HttpPort(), c.path);
    SCOPED_TRACE(address);
    platform::audio::StartPcmCapture();
    {
      Player p;
      EXPECT_EQ(p->Open(address.c_str()), 0);
      EXPECT_EQ(p->Play(0), 0);
      // Half a second heard (the short file holds more).
      EXPECT_TRUE(test_support::WaitUntil(
          [&] {
            const auto streams = platform::audio::SnapshotPcmCapture();
            return !streams.empty() && streams.back().pcm.size() >= streams.back().format.FrameBytes() * streams.back().format.rate / 2;
          },
          std::chrono::seconds(10), [] { QCoreApplication::processEvents(); }));
    }
    platform::audio::StopPcmCapture();
    EXPECT_NE(server.RequestLog().find(c.path), std::string::npos);
  }
}

// The log never shows the user name and password of an address, not even in FFmpeg's own
// lines (its "Opening ... for reading" names the address, its request the credentials).
TEST(DShowPlayerNetwork, CredentialsOfAnAddressStayOutOfTheLog) {
  LocalHttpServer server(Mp3Folder());
  ASSERT_TRUE(server.Ready());
  const std::string address = "http://listener:secret@127.0.0.1:" + std::to_string(server.HttpPort()) + "/short.mp3";
  LogCapture capture("all");
  {
    Player p;
    EXPECT_EQ(p->Open(address.c_str()), 0);
  }
  const std::string text = capture.Text();
  EXPECT_NE(text.find("Opening 'http://127.0.0.1:"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_EQ(text.find("bGlzdGVuZXI6c2VjcmV0"), std::string::npos) << text;  // "listener:secret" in Base64
}

// A live stream has no length; its position still runs while it plays.
TEST(DShowPlayerNetwork, ThePositionOfAnEndlessStreamRuns) {
  LocalHttpServer server(Mp3Folder());
  ASSERT_TRUE(server.Ready());
  platform::audio::StartPcmCapture();
  {
    Player p;
    ASSERT_EQ(p->Open(server.Url("http", server.HttpPort(), "/endless/short.mp3").c_str()), 0);
    ASSERT_EQ(p->Play(0), 0);
    int position = 0;
    EXPECT_TRUE(test_support::WaitUntil([&] { return p->GetPosition(&position) == 0 && position >= 1500; },
                                        std::chrono::seconds(20), [] { QCoreApplication::processEvents(); }))
        << position;
    const auto streams = platform::audio::SnapshotPcmCapture();
    ASSERT_FALSE(streams.empty());
    EXPECT_GT(streams.back().pcm.size(), streams.back().format.FrameBytes() * streams.back().format.rate)
        << "over a second was heard";
  }
  platform::audio::StopPcmCapture();
}

// An address that never answers fails within a bounded time, as any failed open.
TEST(DShowPlayerNetwork, AnAddressThatNeverAnswersFailsInBoundedTime) {
  LocalHttpServer server(Mp3Folder());
  ASSERT_TRUE(server.Ready());
  for (const char* scheme : {"http", "https", "rtp"}) {
    const std::string address = server.Url(scheme, server.SilentPort(), std::string(scheme) == "rtp" ? "" : "/a.mp3");
    Player p;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(p->Open(address.c_str()), 0) << address;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(kNetworkOpenTimeMs + 3000)) << address;
    int state = 0;
    p->GetState(&state);
    EXPECT_EQ(state, kStateNoMedia) << address;
  }
}
