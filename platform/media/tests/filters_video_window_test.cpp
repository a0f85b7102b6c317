// The video window paints the cued picture: straight into the window's back buffer, and
// through its own converted image when drawn elsewhere or at another size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/render/video_renderer.h"

namespace {

std::string Fixture(const char* name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/media/" + name;
}

// Largest difference of the colour channels of two pixels.
int Distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

void ExpectSamePicture(const QImage& shown, const QImage& expected, int tolerance) {
  ASSERT_EQ(shown.size(), expected.size());
  for (int y = 4; y < expected.height(); y += expected.height() / 6)
    for (int x = 4; x < expected.width(); x += expected.width() / 8)
      EXPECT_LE(Distance(shown.pixel(x, y), expected.pixel(x, y)), tolerance) << "at " << x << "," << y;
}

class VideoWindowPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_EQ(graph_->RenderFile(Fixture("clip.mp4").c_str(), nullptr), S_OK);
    for (auto& f : FiltersOf(graph_.Get()))
      if (auto found = f.As<IVideoFrameProbe>(IID_IVideoFrameProbe)) probe_ = found;
    ASSERT_TRUE(probe_);
    LONGLONG target = 10'000'000;
    graph_.As<IMediaSeeking>(IID_IMediaSeeking)
        ->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    ASSERT_EQ(control_->Pause(), S_OK);
    FILTER_STATE state;
    ASSERT_EQ(control_->GetState(5000, &state), S_OK);
    Settle();
    widget_ = probe_->Widget();
    ASSERT_NE(widget_, nullptr);
  }
  void TearDown() override {
    if (control_) control_->Stop();
  }

  static void Settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  ComPtr<IGraphBuilder> graph_ = platform::media::CreateFilterGraph();
  ComPtr<IMediaControl> control_ = graph_.As<IMediaControl>(IID_IMediaControl);
  ComPtr<IVideoFrameProbe> probe_;
  QWidget* widget_ = nullptr;
};

TEST_F(VideoWindowPainting, BackBufferShowsTheCuedPicture) {
  const QImage picture = probe_->CurrentImage();
  ASSERT_FALSE(picture.isNull());
  // The test pattern at 1 s, in flat areas (the clip is lossy).
  const QImage want(QString::fromStdString(Fixture("testsrc-1s.bmp")));
  ASSERT_EQ(want.size(), picture.size());
  for (const QPoint p : {QPoint(20, 20), QPoint(300, 20), QPoint(160, 120), QPoint(40, 200), QPoint(280, 220)})
    EXPECT_LE(Distance(picture.pixel(p), want.pixel(p)), 40) << "at " << p.x() << "," << p.y();
  ASSERT_EQ(widget_->size(), picture.size()) << "the window takes the picture's size";
  const QImage shown = widget_->screen()->grabWindow(widget_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  ExpectSamePicture(shown.copy(QRect(QPoint(0, 0), picture.size())), picture, 0);
}

TEST_F(VideoWindowPainting, DrawingElsewhereAndAtAnotherSizeShowsThePicture) {
  const QImage picture = probe_->CurrentImage();
  ExpectSamePicture(widget_->grab().toImage().convertToFormat(QImage::Format_RGB32), picture, 0);

  auto window = graph_.As<IVideoWindow>(IID_IVideoWindow);
  ASSERT_EQ(window->SetWindowPosition(0, 0, picture.width() / 2, picture.height() / 2), S_OK);
  Settle();
  ASSERT_EQ(widget_->size(), picture.size() / 2);
  const QImage half = picture.scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Scaled by another filter: compare away from the test pattern's sharp edges loosely.
  ExpectSamePicture(widget_->grab().toImage().convertToFormat(QImage::Format_RGB32), half, 96);
}

// The window goes with the renderer, not later from the event loop: the library that holds
// its code may be unloaded first (a module that brought it in closes).
TEST_F(VideoWindowPainting, TheWindowGoesWithTheRenderer) {
  const QPointer<QWidget> window(widget_);
  control_->Stop();
  probe_.Reset();
  control_.Reset();
  graph_.Reset();
  EXPECT_TRUE(window.isNull());
}

// What the renderer calls shown is the picture in the window, which takes a presented picture
// a moment later on its own thread: what is drawn over the picture waits for it.
TEST_F(VideoWindowPainting, ThePictureShownIsTheOneInTheWindow) {
  const REFERENCE_TIME shown = probe_->PresentedStart();
  ASSERT_GE(shown, 0);
  const LONG presented = probe_->PresentedCount();
  auto seeking = graph_.As<IMediaSeeking>(IID_IMediaSeeking);
  LONGLONG target = 25'000'000;
  ASSERT_EQ(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  ASSERT_TRUE(probe_->WaitForPresented(presented, 10'000));
  EXPECT_EQ(probe_->PresentedStart(), shown) << "the window has not taken the new picture yet";
  Settle();
  EXPECT_NE(probe_->PresentedStart(), shown);
}

}  // namespace
