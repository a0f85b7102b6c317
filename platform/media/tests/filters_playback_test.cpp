// Real files through the registered FFmpeg filters and the renderers (null sound output,
// offscreen Qt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <string>

#include "platform/audio/pcm_capture.h"
#include "platform/audio/sink_clock.h"
#include "platform/audio/volume.h"
#include "platform/base/messages.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/ffmpeg/midi_source.h"
#include "platform/media/render/audio_renderer.h"
#include "platform/media/render/video_renderer.h"

namespace {

// The fixture root comes from MORVANE_FIXTURES when set, otherwise the relative "fixtures"
// directory.
std::string PlaybackFixture(const char* name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/media/" + name;
}

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Headless: no display, no sound device (also when run outside ctest).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("MORVANE_AUDIO", "null", 0);
    // argc and argv are static because QApplication keeps references to them for its whole
    // lifetime.
    static int argc = 1;
    static char arg0[] = "filters_test";
    static char* argv[] = {arg0, nullptr};
    app_ = new QApplication(argc, argv);
  }
  QApplication* app_ = nullptr;
};
// Registered during static initialisation, so gtest runs SetUp and creates the application before
// any test.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Members initialise in declaration order, so builder exists before the three interface queries.
// The destructor body stops the graph before the members release their references.
struct Graph {
  ComPtr<IGraphBuilder> builder = platform::media::CreateFilterGraph();
  ComPtr<IMediaControl> control = builder.As<IMediaControl>(IID_IMediaControl);
  ComPtr<IMediaSeeking> seeking = builder.As<IMediaSeeking>(IID_IMediaSeeking);
  ComPtr<IMediaEventEx> events = builder.As<IMediaEventEx>(IID_IMediaEventEx);
  ~Graph() { control->Stop(); }

  template <typename T>
  ComPtr<T> Find(REFIID iid) {
    for (auto& f : FiltersOf(builder.Get()))
      if (auto found = f.As<T>(iid)) return found;
    return {};
  }
};

// One line per filter: its name in brackets, then "+" or "-" for each pin by whether it is
// connected. It is printed when a render fails.
std::string Describe(IGraphBuilder* graph) {
  std::string out;
  for (auto& f : FiltersOf(graph)) {
    FILTER_INFO info;
    f->QueryFilterInfo(&info);
    // QueryFilterInfo hands back a counted reference to the graph, which must be released.
    if (info.pGraph) info.pGraph->Release();
    out += "[" + info.achName + "]";
    for (auto& pin : PinsOf(f.Get())) {
      ComPtr<IPin> peer;
      out += pin->ConnectedTo(peer.Put()) == S_OK ? " +" : " -";
    }
    out += "\n";
  }
  return out;
}

struct RenderFileSample {
  const char* file;
  bool video;
  bool audio;
};

class RenderFileCase : public ::testing::TestWithParam<RenderFileSample> {};

}  // namespace

// For each file, the presence of a video window and of an audio interface must match the sample.
// The duration must fall between 0.9 and 3.3 s, and video must measure 320x240.
TEST_P(RenderFileCase, RendersEveryStreamWithDuration) {
  const RenderFileSample c = GetParam();
  Graph g;
  ASSERT_EQ(g.builder->RenderFile(PlaybackFixture(c.file).c_str(), nullptr), S_OK) << c.file << "\n" << Describe(g.builder.Get());
  EXPECT_EQ(static_cast<bool>(g.Find<IVideoWindow>(IID_IVideoWindow)), c.video);
  EXPECT_EQ(static_cast<bool>(g.Find<IBasicAudio>(IID_IBasicAudio)), c.audio);
  LONGLONG duration = 0;
  ASSERT_EQ(g.seeking->GetDuration(&duration), S_OK);
  // The duration is in 100 ns units, so dividing by 1e7 gives seconds.
  const double seconds = duration / 1e7;
  EXPECT_GT(seconds, 0.9);
  EXPECT_LT(seconds, 3.3);
  if (c.video) {
    ComPtr<IBasicVideo> video = g.builder.As<IBasicVideo>(IID_IBasicVideo);
    LONG w = 0, h = 0;
    ASSERT_EQ(video->GetVideoSize(&w, &h), S_OK);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RenderFileCase,
                         ::testing::Values(RenderFileSample{"program.mpg", true, true}, RenderFileSample{"pcm.avi", true, true},
                                           RenderFileSample{"clip.mp4", true, true}, RenderFileSample{"clip.wmv", true, true},
                                           RenderFileSample{"mono8.wav", false, true}, RenderFileSample{"stereo24.wav", false, true}));

TEST(FilterGraphFiles, DamagedFileFailsAndLeavesNothing) {
  Graph g;
  EXPECT_TRUE(FAILED(g.builder->RenderFile(PlaybackFixture("damaged.avi").c_str(), nullptr)));
  // A refused render must also remove every filter it added, leaving the graph empty.
  EXPECT_TRUE(FiltersOf(g.builder.Get()).empty());
}

TEST(FilterGraphFiles, MetadataOfContainerIsAnswered) {
  Graph g;
  ASSERT_TRUE(SUCCEEDED(g.builder->RenderFile(PlaybackFixture("clip.wmv").c_str(), nullptr)));
  auto content = g.Find<IAMMediaContent>(IID_IAMMediaContent);
  ASSERT_TRUE(content);
  std::string author, title;
  content->get_AuthorName(&author);
  content->get_Title(&title);
  EXPECT_EQ(author, "Morvane Tester");
  // The title mixes non-ASCII and ASCII text, so the container's string must come through
  // unaltered.
  EXPECT_EQ(title, "测试标题 Clip");
}

// Plays a fixture to its end through the null output and returns what the output played.
platform::audio::CapturedStream PlayToEnd(const char* file, DWORD timeoutMs = 5000) {
  // Capture starts before the graph exists. The graph lives in its own block so its destructor
  // stops playback before capture ends. The last captured stream is returned, or an empty one if
  // none was captured.
  platform::audio::StartPcmCapture();
  {
    Graph g;
    EXPECT_EQ(g.builder->RenderFile(PlaybackFixture(file).c_str(), nullptr), S_OK);
    EXPECT_EQ(g.control->Run(), S_OK);
    LONG code = 0;
    // Waits up to timeoutMs for the end of playback, which must be reported as EC_COMPLETE.
    EXPECT_EQ(g.events->WaitForCompletion(timeoutMs, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
  }
  auto streams = platform::audio::StopPcmCapture();
  return streams.empty() ? platform::audio::CapturedStream{} : streams.back();
}

std::size_t FramesOf(const platform::audio::CapturedStream& s) {
  // A zero frame size, as in an empty stream, yields 0 frames instead of dividing by zero.
  return s.format.FrameBytes() == 0 ? 0 : s.pcm.size() / s.format.FrameBytes();
}

// Root mean square of one channel of 16-bit PCM.
double ChannelRms(const platform::audio::CapturedStream& s, unsigned channel) {
  const std::size_t frames = FramesOf(s);
  double sum = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    std::int16_t v = 0;
    // The sample's byte offset is (frame * channels + channel) * 2; for example, frame 3, channel
    // 1 of stereo starts at byte 14. memcpy avoids a misaligned read.
    std::memcpy(&v, s.pcm.data() + (f * s.format.channels + channel) * 2, 2);
    sum += double(v) * v;
  }
  return frames == 0 ? 0.0 : std::sqrt(sum / frames);
}

TEST(FilterGraphFiles, WaveFilePlaysToCompletionIntoTheSink) {
  const auto s = PlayToEnd("stereo16.wav");
  EXPECT_EQ(s.format.rate, 22050u);
  EXPECT_EQ(s.format.channels, 2u);
  // A one-second file at 22050 Hz has exactly 22050 frames.
  EXPECT_EQ(FramesOf(s), 22050u) << "every frame of the one-second file is heard";
}

// An output that falls behind the graph's clock (a loaded machine) still plays the whole
// file before the end is reported and the graph stops.
TEST(FilterGraphFiles, ALateOutputLosesNothingAtTheEnd) {
  // A manual clock driven by the thread below, which advances it by 5 after each 10 ms of sleep,
  // so the output runs behind the graph.
  auto clock = std::make_shared<platform::audio::VirtualSinkClock>(platform::audio::VirtualSinkClock::Mode::Manual);
  platform::audio::SetSinkClock(clock);
  std::atomic<bool> done{false};
  std::thread halfSpeed([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      clock->Advance(5);
    }
  });
  // A doubled timeout allows for the slower output.
  const auto s = PlayToEnd("stereo16.wav", 10000);
  // Stops the driver thread only after playback ends, and the clock is reset only after the join,
  // so the thread never advances a clock that is no longer installed.
  done = true;
  halfSpeed.join();
  platform::audio::SetSinkClock(nullptr);
  EXPECT_EQ(FramesOf(s), 22050u);
}

// The process's wave-output level and balance (the programs' volume controls) apply to
// what the graph plays, on top of the renderer's own volume.
TEST(FilterGraphFiles, ProcessVolumeAndBalanceApplyToTheGraphsSound) {
  const auto full = PlayToEnd("stereo16.wav");
  platform::audio::SetProcessVolume(0x00004000);  // left a quarter, right silent
  const auto quiet = PlayToEnd("stereo16.wav");
  // The full volume is restored before the asserts, so a failing assert cannot leave later tests
  // playing quietly.
  platform::audio::SetProcessVolume(platform::audio::kFullVolume);
  ASSERT_GT(ChannelRms(full, 0), 1000.0);
  ASSERT_GT(ChannelRms(full, 1), 1000.0);
  // The left level is 0x4000 of 0x10000, so its RMS must be a quarter of the full run's, within
  // 0.01.
  EXPECT_NEAR(ChannelRms(quiet, 0) / ChannelRms(full, 0), 0.25, 0.01);
  EXPECT_EQ(ChannelRms(quiet, 1), 0.0);
}

TEST(FilterGraphFiles, SeekWhilePausedShowsThePictureAtTheTarget) {
  Graph g;
  ASSERT_EQ(g.builder->RenderFile(PlaybackFixture("clip.mp4").c_str(), nullptr), S_OK);
  auto probe = g.Find<IVideoFrameProbe>(IID_IVideoFrameProbe);
  ASSERT_TRUE(probe);
  ASSERT_EQ(g.control->Pause(), S_OK);
  FILTER_STATE state;
  // GetState waits up to 5 s for the pause to finish, when the first picture has been cued.
  ASSERT_EQ(g.control->GetState(5000, &state), S_OK);
  const LONG before = probe->PresentedCount();
  EXPECT_GE(before, 1);
  LONGLONG target = 20'000'000;  // 2 s
  ASSERT_EQ(g.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  ASSERT_EQ(g.control->GetState(5000, &state), S_OK);
  // Exactly one more picture is presented, and the reported position must equal the target
  // exactly, not the nearest key frame.
  EXPECT_EQ(probe->PresentedCount(), before + 1) << "one new picture is cued after the seek";
  LONGLONG position = 0;
  g.seeking->GetCurrentPosition(&position);
  EXPECT_EQ(position, target);
  ComPtr<IRendererTiming> timing = g.Find<IRendererTiming>(IID_IRendererTiming);
}

TEST(FilterGraphFiles, InformationGraphCreatesNoWidget) {
  Graph g;
  ASSERT_EQ(g.builder->RenderFile(PlaybackFixture("clip.mp4").c_str(), nullptr), S_OK);
  auto probe = g.Find<IVideoFrameProbe>(IID_IVideoFrameProbe);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->Widget(), nullptr);
  // The widget appears only once the graph is paused. A graph that is only rendered, as for
  // reading information, never creates one.
  ASSERT_EQ(g.control->Pause(), S_OK);
  FILTER_STATE state;
  g.control->GetState(5000, &state);
  EXPECT_NE(probe->Widget(), nullptr);
}

TEST(FilterGraphFiles, AudioRendererClocksTheGraph) {
  Graph g;
  ASSERT_EQ(g.builder->RenderFile(PlaybackFixture("pcm.avi").c_str(), nullptr), S_OK);
  ASSERT_EQ(g.control->Pause(), S_OK);
  // The first filter exposing IReferenceClock is taken as the audio renderer's clock, and every
  // filter must report that same clock as its sync source.
  auto audioClock = g.Find<IReferenceClock>(IID_IReferenceClock);
  ASSERT_TRUE(audioClock);
  for (auto& f : FiltersOf(g.builder.Get())) {
    ComPtr<IReferenceClock> used;
    ASSERT_EQ(f->GetSyncSource(used.Put()), S_OK);
    EXPECT_EQ(used.Get(), audioClock.Get());
  }
  REFERENCE_TIME a = 0, b = 0;
  audioClock->GetTime(&a);
  audioClock->GetTime(&b);
  EXPECT_GE(b, a) << "the clock never goes back";
}

// VolumeWordsFor maps hundredths of a decibel and a balance to a left level in the low word and a
// right level in the high word. At balance 0 the two words are equal. At -10000 both are 0, and
// -602 gives about 0x7FFF.
TEST(AudioRendererVolume, DecibelsAndBalanceBecomeVolumeWords) {
  EXPECT_EQ(VolumeWordsFor(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(VolumeWordsFor(-10000, 0), 0u);
  EXPECT_EQ(VolumeWordsFor(0, 10000), 0xFFFF0000u) << "balance fully right silences the left";
  EXPECT_EQ(VolumeWordsFor(0, -10000), 0x0000FFFFu);
  const DWORD half = VolumeWordsFor(-602, 0);  // about -6 dB: half amplitude
  EXPECT_NEAR(static_cast<double>(half & 0xFFFF), 0x7FFF, 80);
  EXPECT_EQ(half & 0xFFFF, half >> 16);
}

TEST(MidiFiles, RiffWrappedFilesAreUnwrapped) {
  // A bare SMF file must come back unchanged.
  const std::vector<BYTE> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 0};
  EXPECT_EQ(UnwrapMidiFile(smf), smf);
  // The wrapper puts a LIST chunk of two bytes before the data chunk, so unwrapping must skip
  // chunks it does not use. The data size is written little-endian.
  auto riff = [&](DWORD dataSize) {
    std::vector<BYTE> r = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'L', 'I', 'S', 'T', 2, 0, 0, 0, 'x', 'y',
                           'd', 'a', 't', 'a'};
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<BYTE>(dataSize >> (8 * i)));
    r.insert(r.end(), smf.begin(), smf.end());
    return r;
  };
  EXPECT_EQ(UnwrapMidiFile(riff(static_cast<DWORD>(smf.size()))), smf);
  // A declared data size beyond the buffer, or a header with nothing after "RIFF", yields no song.
  EXPECT_FALSE(UnwrapMidiFile(riff(0x7FFFFFFF))) << "a chunk running past the end";
  EXPECT_FALSE(UnwrapMidiFile(std::vector<BYTE>{'R', 'I', 'F', 'F'}));
  // The ".RMI" extension counts in upper case even with no bytes, while a RIFF WAVE file named
  // .wav does not.
  EXPECT_TRUE(LooksLikeMidi("song.RMI", {}));
  EXPECT_FALSE(LooksLikeMidi("song.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}));
}

TEST(VideoWindow, ChildOfTheOwnersWidgetAndInputGoesToTheDrain) {
  QWidget owner;
  owner.resize(640, 480);
  // A made-up handle that only the resolver below recognises, so the owner widget is found through
  // the resolver.
  HWND ownerHandle = reinterpret_cast<HWND>(0x1234);
  platform::media::SetVideoOwnerResolver([&](HWND h) { return h == ownerHandle ? &owner : nullptr; });
  auto drain = std::make_shared<platform::MessageQueueTarget>();
  HWND drainHandle = platform::RegisterWindowTarget(drain);
  {
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(PlaybackFixture("clip.mp4").c_str(), nullptr), S_OK);
    ComPtr<IVideoWindow> window = g.builder.As<IVideoWindow>(IID_IVideoWindow);
    ASSERT_EQ(window->put_Owner(reinterpret_cast<OAHWND>(ownerHandle)), S_OK);
    ASSERT_EQ(window->put_MessageDrain(reinterpret_cast<OAHWND>(drainHandle)), S_OK);
    ASSERT_EQ(window->SetWindowPosition(10, 20, 160, 120), S_OK);
    ASSERT_EQ(g.control->Pause(), S_OK);
    FILTER_STATE state;
    g.control->GetState(5000, &state);
    // Processing events lets queued widget changes, such as reparenting and geometry, take effect
    // before they are checked.
    QCoreApplication::processEvents();
    auto probe = g.Find<IVideoFrameProbe>(IID_IVideoFrameProbe);
    QWidget* video = probe->Widget();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->parentWidget(), &owner);
    EXPECT_EQ(video->geometry(), QRect(10, 20, 160, 120));
    // A sibling made later lies on top of the picture.
    QWidget overlay(&owner);
    overlay.setGeometry(0, 0, 50, 50);
    overlay.show();
    overlay.raise();
    // Point (15, 25) lies inside both the video at (10, 20) and the raised overlay, and the
    // overlay must be the one on top.
    EXPECT_EQ(owner.childAt(15, 25), &overlay);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 6), QPointF(5, 6), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press is sent straight to the video widget. The drain must receive it as a
    // left-button-down message, with x in the low word and y in the high word of lParam.
    QCoreApplication::sendEvent(video, &press);
    platform::Message m;
    ASSERT_TRUE(drain->Take(&m, 0));
    EXPECT_EQ(m.message, 0x0201u);  // left button down
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(m.lParam)), 5);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(m.lParam)), 6);

    ASSERT_EQ(window->HideCursor(OATRUE), S_OK);
    QCoreApplication::processEvents();
    EXPECT_EQ(video->cursor().shape(), Qt::BlankCursor);
  }
  // The resolver and the drain's registration are cleared only after the graph's block ends, so
  // the graph is torn down while both still exist.
  platform::media::SetVideoOwnerResolver({});
  platform::UnregisterWindowTarget(drainHandle);
}

namespace {
// A registered window whose target hands out its widget, as the window framework's do.
class WidgetTarget : public platform::MessageQueueTarget {
 public:
  // NativeWindow hands out the widget, so put_Owner can find a parent from a registered handle
  // without any resolver installed.
  explicit WidgetTarget(QWidget* widget) : widget_(widget) {}
  void* NativeWindow() override { return widget_; }

 private:
  QWidget* widget_;
};
}  // namespace

TEST(VideoWindow, OwnerHandleOfARegisteredWindowParentsTheVideoWithoutAResolver) {
  QWidget owner;
  owner.resize(320, 240);
  HWND ownerHandle = platform::RegisterWindowTarget(std::make_shared<WidgetTarget>(&owner));
  {
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(PlaybackFixture("clip.mp4").c_str(), nullptr), S_OK);
    ComPtr<IVideoWindow> window = g.builder.As<IVideoWindow>(IID_IVideoWindow);
    ASSERT_EQ(window->put_Owner(reinterpret_cast<OAHWND>(ownerHandle)), S_OK);
    ASSERT_EQ(g.control->Pause(), S_OK);
    FILTER_STATE state;
    g.control->GetState(5000, &state);
    QCoreApplication::processEvents();
    auto probe = g.Find<IVideoFrameProbe>(IID_IVideoFrameProbe);
    ASSERT_NE(probe->Widget(), nullptr);
    EXPECT_EQ(probe->Widget()->parentWidget(), &owner);
  }
  // The registration is removed after the graph is destroyed, while the owner widget still exists.
  platform::UnregisterWindowTarget(ownerHandle);
}
