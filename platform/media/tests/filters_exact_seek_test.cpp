// Accurate seeks into a long group of pictures with B-frames show exactly the picture at the
// target, as decoding from the start shows it (the lead-in skips pictures nothing refers to).
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>

#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/render/video_renderer.h"

namespace {

std::string Fixture(const std::string& name) {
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

struct SeekCase {
  const char* file;
  const char* pictures;  // the reference pictures' prefix
  int frame;             // 25 per second
};

class ExactSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(ExactSeek, ShowsThePictureDecodedFromTheStart) {
  const auto [file, pictures, frame] = GetParam();
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  ASSERT_EQ(graph->RenderFile(Fixture(file).c_str(), nullptr), S_OK);
  ComPtr<IVideoFrameProbe> probe;
  for (auto& f : FiltersOf(graph.Get()))
    if (auto found = f.As<IVideoFrameProbe>(IID_IVideoFrameProbe)) probe = found;
  ASSERT_TRUE(probe);
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  ASSERT_EQ(control->Pause(), S_OK);
  FILTER_STATE state;
  ASSERT_EQ(control->GetState(5000, &state), S_OK);
  LONGLONG target = frame * 400'000LL;
  ASSERT_EQ(graph.As<IMediaSeeking>(IID_IMediaSeeking)
                ->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
            S_OK);
  ASSERT_EQ(control->GetState(5000, &state), S_OK);
  const QImage shown = probe->CurrentImage().convertToFormat(QImage::Format_RGB32);
  control->Stop();

  auto reference = [&](int n) {
    return QImage(QString::fromStdString(Fixture(std::string(pictures) + "-" + std::to_string(n) + ".bmp")))
        .convertToFormat(QImage::Format_RGB32);
  };
  const QImage want = reference(frame);
  ASSERT_EQ(shown.size(), want.size());
  // Apart from the colour conversions' rounding, the picture at the target, undamaged; the
  // scrolling pattern makes its neighbours differ everywhere.
  const double off = Difference(shown, want);
  EXPECT_LT(off, 3.0);
  EXPECT_GT(Difference(shown, reference(frame - 1)), 4 * off);
  EXPECT_GT(Difference(shown, reference(frame + 1)), 4 * off);
}

INSTANTIATE_TEST_SUITE_P(LongGroups, ExactSeek,
                         ::testing::Values(SeekCase{"long-gop.mp4", "long-gop-mp4", 38},
                                           SeekCase{"long-gop.mp4", "long-gop-mp4", 87},
                                           SeekCase{"long-gop.avi", "long-gop-avi", 38},
                                           SeekCase{"long-gop.avi", "long-gop-avi", 87}));

}  // namespace
