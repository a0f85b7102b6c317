// Accurate seeks into a long group of pictures with B-frames show exactly the picture at the
// target, as decoding from the start shows it (the lead-in skips pictures nothing refers to).
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/audio_decoder.h"
#include "platform/media/ffmpeg/lead_in_context.h"
#include "platform/media/ffmpeg/video_decoder.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/render/video_renderer.h"

namespace {

std::string ExactSeekFixture(const std::string& name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/seek/" + name;
}

// Mean difference of the colour channels.
double Difference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

QImage Reference(const std::string& pictures, int n) {
  return QImage(QString::fromStdString(ExactSeekFixture(pictures + "-" + std::to_string(n) + ".bmp")))
      .convertToFormat(QImage::Format_RGB32);
}

// Apart from the colour conversions' rounding, the picture decoded from the start, undamaged;
// the scrolling pattern makes its neighbours differ everywhere.
void ExpectPicture(const QImage& shown, const std::string& pictures, int n) {
  const QImage want = Reference(pictures, n);
  ASSERT_EQ(shown.size(), want.size());
  const double off = Difference(shown, want);
  EXPECT_LT(off, 3.0) << "picture " << n;
  EXPECT_GT(Difference(shown, Reference(pictures, n - 1)), 4 * off);
  EXPECT_GT(Difference(shown, Reference(pictures, n + 1)), 4 * off);
}

struct PausedGraph {
  explicit PausedGraph(const std::string& file) {
    if (graph->RenderFile(ExactSeekFixture(file).c_str(), nullptr) != S_OK) return;
    for (auto& f : FiltersOf(graph.Get()))
      if (auto found = f.As<IVideoFrameProbe>(IID_IVideoFrameProbe)) probe = found;
    FILTER_STATE state;
    if (probe && SUCCEEDED(control->Pause())) paused = control->GetState(5000, &state) == S_OK;
  }
  ~PausedGraph() { control->Stop(); }
  bool SeekTo(int frame) {
    LONGLONG target = frame * 400'000LL;
    FILTER_STATE state;
    return graph.As<IMediaSeeking>(IID_IMediaSeeking)
                   ->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning) == S_OK &&
           control->GetState(5000, &state) == S_OK;
  }
  QImage Shown() { return probe->CurrentImage().convertToFormat(QImage::Format_RGB32); }

  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  ComPtr<IMediaControl> control = graph.As<IMediaControl>(IID_IMediaControl);
  ComPtr<IVideoFrameProbe> probe;
  bool paused = false;
};

struct SeekCase {
  const char* file;
  const char* pictures;  // the reference pictures' prefix
  int frame;             // 25 per second
};

class ExactSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(ExactSeek, ShowsThePictureDecodedFromTheStart) {
  const auto [file, pictures, frame] = GetParam();
  PausedGraph g(file);
  ASSERT_TRUE(g.paused);
  ASSERT_TRUE(g.SeekTo(frame));
  ExpectPicture(g.Shown(), pictures, frame);
}

INSTANTIATE_TEST_SUITE_P(LongGroups, ExactSeek,
                         ::testing::Values(SeekCase{"long-gop.mp4", "long-gop-mp4", 38},
                                           SeekCase{"long-gop.mp4", "long-gop-mp4", 87},
                                           SeekCase{"long-gop.avi", "long-gop-avi", 38},
                                           SeekCase{"long-gop.avi", "long-gop-avi", 87}));

// Paused from playing, the lead-in context's threads are warmed (each decodes the first key
// frame once, then forgets it) unless a seek comes at once; the seeks after it show what
// decoding from the start shows, either way.
TEST(ExactSeek, AfterAPauseFromPlayingShowsThePictureDecodedFromTheStart) {
  for (const auto quiet : {std::chrono::milliseconds(0), LeadInContext::kQuiet + std::chrono::milliseconds(500)}) {
    SCOPED_TRACE(quiet.count());
    PausedGraph g("long-gop.mp4");
    ASSERT_TRUE(g.paused);
    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_TRUE(g.probe->WaitForPresented(g.probe->PresentedCount(), 10'000));
    ASSERT_EQ(g.control->Pause(), S_OK);
    std::this_thread::sleep_for(quiet);  // (a warm-up under way is waited for by the seek)
    for (const int frame : {87, 38, 87}) {
      SCOPED_TRACE(frame);
      ASSERT_TRUE(g.SeekTo(frame));
      ExpectPicture(g.Shown(), "long-gop-mp4", frame);
    }
  }
}

// Containers without an index, deep into the file: a program stream with open groups of 12
// and a transport stream with a key frame every 2 s.
INSTANTIATE_TEST_SUITE_P(WithoutIndex, ExactSeek,
                         ::testing::Values(SeekCase{"gop12.mpg", "gop12-mpg", 463},
                                           SeekCase{"gop12.mpg", "gop12-mpg", 250},
                                           SeekCase{"gop50.ts", "gop50-ts", 920}));

}  // namespace

namespace {

// From a seek into the first group, stepping on across the key frame of the second: the
// pictures decoded ahead of it come first, and the second group is decoded whole.
TEST(ExactSeekThenStep, CrossesTheNextKeyFrameInOrder) {
  PausedGraph g("two-groups.mp4");
  ASSERT_TRUE(g.paused);
  ASSERT_TRUE(g.SeekTo(45));
  auto events = g.graph.As<IMediaEventEx>(IID_IMediaEventEx);
  ASSERT_EQ(g.graph.As<IVideoFrameStep>(IID_IVideoFrameStep)->Step(7, nullptr), S_OK);
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  while (events->GetEvent(&code, &p1, &p2, 5000) == S_OK && code != EC_STEP_COMPLETE) {
  }
  ASSERT_EQ(code, EC_STEP_COMPLETE);
  ExpectPicture(g.Shown(), "two-groups-mp4", 52);
}

}  // namespace

namespace {

// The sound of a seek's lead-in (from the video's key frame, 1.96 s before the target here) is
// not decoded, only the little before the target that primes the decoder: about 10 packets of
// 24 ms, where decoding it all took over 80.
template <typename Filter>
Filter* FilterOfClass(IGraphBuilder* graph, const CLSID& wanted) {
  for (auto& f : FiltersOf(graph)) {
    CLSID clsid{};
    if (SUCCEEDED(f->GetClassID(&clsid)) && clsid == wanted) return static_cast<Filter*>(f.Get());
  }
  return nullptr;
}

TEST(ExactSeekSound, DecodesOnlyThePrimingBeforeTheTarget) {
  PausedGraph g("gop50.ts");
  ASSERT_TRUE(g.paused);
  auto* decoder = FilterOfClass<CFFmpegAudioDecoder>(g.graph.Get(), CLSID_FFmpegAudioDecoder);
  ASSERT_NE(decoder, nullptr);
  const std::uint64_t before = decoder->DecodedPackets();
  ASSERT_TRUE(g.SeekTo(99));
  const std::uint64_t decoded = decoder->DecodedPackets() - before;
  EXPECT_GE(decoded, 5u);
  EXPECT_LE(decoded, 25u);
}

}  // namespace

namespace {

// Pictures that nothing refers to and that end before the target are not decoded when the
// container gives their showing time: in the program stream's groups (I B B P B B P ...) the
// B-pictures shown just before the target were decoded whole (7 and 6 pictures for these
// targets), as a packet's time might have been its decoding time.
TEST(ExactSeekPictures, SkipsThePicturesShownBeforeTheTarget) {
  PausedGraph g("gop12.mpg");
  ASSERT_TRUE(g.paused);
  auto* decoder = FilterOfClass<CFFmpegVideoDecoder>(g.graph.Get(), CLSID_FFmpegVideoDecoder);
  ASSERT_NE(decoder, nullptr);
  struct Case {
    int frame;
    std::uint64_t most;
  };
  for (const Case c : {Case{250, 5}, Case{463, 4}}) {
    const std::uint64_t before = decoder->DecodedPictures();
    ASSERT_TRUE(g.SeekTo(c.frame));
    EXPECT_LE(decoder->DecodedPictures() - before, c.most) << "frame " << c.frame;
    ExpectPicture(g.Shown(), "gop12-mpg", c.frame);
  }
}

}  // namespace
