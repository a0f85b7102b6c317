// The capture filter at the end of a real file's video branch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/filters/frame_capture_filter.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"

namespace {

std::string Fixture(const char* name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/media/" + name;
}

struct CaptureGraph : ::testing::Test {
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  ComPtr<CFrameCaptureFilter> capture{new CFrameCaptureFilter()};
  ComPtr<IMediaControl> control = graph.As<IMediaControl>(IID_IMediaControl);

  void SetUp() override {
    ASSERT_EQ(graph->AddFilter(capture.Get(), "VM Video Capture"), S_OK);
    ASSERT_TRUE(SUCCEEDED(graph->RenderFile(Fixture("pcm.avi").c_str(), nullptr)));
    // Silent and invisible: the renderers go.
    for (auto& f : FiltersOf(graph.Get()))
      if (f.As<IVideoWindow>(IID_IVideoWindow) || f.As<IBasicAudio>(IID_IBasicAudio)) graph->RemoveFilter(f.Get());
    ASSERT_TRUE(capture->IsConnected()) << "the decoder gives the capture filter 24-bit RGB";
  }
  void TearDown() override { control->Stop(); }
};

}  // namespace

TEST_F(CaptureGraph, StoppedGraphRefusesAtOnce) {
  IVMFrame* frame = nullptr;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(capture->Capture(&frame), E_ABORT);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_EQ(frame, nullptr);
}

TEST_F(CaptureGraph, PausedGraphDeliversABottomUpPicture) {
  ASSERT_EQ(control->Pause(), S_OK);
  FILTER_STATE state;
  ASSERT_EQ(control->GetState(5000, &state), S_OK);
  IVMFrame* raw = nullptr;
  ASSERT_EQ(capture->Capture(&raw), S_OK);
  ComPtr<IVMFrame> frame = ComPtr<IVMFrame>::Attach(raw);
  int bytes = 0;
  ASSERT_EQ(frame->GetImageSize(0, &bytes), 0);
  EXPECT_EQ(bytes, 320 * 240 * 3);
  // A second capture works as well (the first one disarmed the filter).
  ASSERT_EQ(capture->Capture(&raw), S_OK);
  raw->Release();
}

// A capture after a seek past the last picture ends as soon as the stream does, whether the
// end came before the capture was asked for or after: the client is not held for the full
// wait.
TEST_F(CaptureGraph, RunningPastTheEndGivesUpAtOnce) {
  ComPtr<IMediaSeeking> seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking);
  LONGLONG duration = 0;
  ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
  for (const int settleMs : {0, 300}) {
    SCOPED_TRACE(settleMs);
    LONGLONG past = duration + 10'000'000;
    ASSERT_EQ(control->Pause(), S_OK);
    ASSERT_TRUE(SUCCEEDED(seeking->SetPositions(&past, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning)));
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    IVMFrame* frame = nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(capture->Capture(&frame), E_ABORT);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(frame, nullptr);
    // A seek back inside the file gives pictures again.
    LONGLONG inside = duration / 2;
    ASSERT_TRUE(SUCCEEDED(seeking->SetPositions(&inside, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning)));
    ASSERT_EQ(capture->Capture(&frame), S_OK);
    frame->Release();
    control->Stop();
  }
}
