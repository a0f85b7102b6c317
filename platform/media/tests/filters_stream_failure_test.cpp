// A stream that fails while playing: a downstream filter that fails a sample, bytes of the
// file that cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/media/base/base_renderer.h"
#include "platform/media/ffmpeg/standard_filters.h"

namespace {

std::string Fixture(const char* name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/media/" + name;
}

template <typename Pred>
bool WaitUntil(Pred pred, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Takes PCM and fails the sample after `goodSamples` rendered ones, as a sink whose device
// broke would.
class FailingPcmRenderer final : public CBaseRenderer {
 public:
  explicit FailingPcmRenderer(int goodSamples) : CBaseRenderer("Failing Sink", GUID{}), good_(goodSamples) {}
  HRESULT CheckMediaType(const CMediaType& mt) override {
    return mt.majortype == MEDIATYPE_Audio && mt.subtype == MEDIASUBTYPE_PCM && mt.Wave() ? S_OK
                                                                                             : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT DoRenderSample(IMediaSample*) override { return ++rendered > good_ ? E_FAIL : S_OK; }
  bool ScheduleOnClock() const override { return false; }
  void OnEndOfStream() override { ++ends; }

  std::atomic<int> rendered{0};
  std::atomic<int> ends{0};

 private:
  int good_;
};

std::vector<LONG> DrainCodes(IMediaEventEx* events, int quietMs) {
  std::vector<LONG> codes;
  LONG code;
  LONG_PTR p1, p2;
  while (events->GetEvent(&code, &p1, &p2, quietMs) == S_OK) codes.push_back(code);
  return codes;
}

}  // namespace

TEST(StreamFailure, FailedDeliveryAbortsOnceAndEndsTheStream) {
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  ComPtr<FailingPcmRenderer> sink(new FailingPcmRenderer(2));
  // Already in the graph, so the decoder's output goes to it rather than to a registered renderer.
  ASSERT_EQ(graph->AddFilter(sink.Get(), "sink"), S_OK);
  ASSERT_EQ(graph->RenderFile(Fixture("stereo16.wav").c_str(), nullptr), S_OK);
  ASSERT_TRUE(sink->Input()->IsConnected());
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  auto events = graph.As<IMediaEventEx>(IID_IMediaEventEx);

  ASSERT_EQ(control->Run(), S_OK);
  LONG code = 0;
  ASSERT_EQ(events->WaitForCompletion(3000, &code), S_OK) << "a failed stream must not leave the graph running for ever";
  EXPECT_EQ(code, EC_ERRORABORT);
  EXPECT_TRUE(WaitUntil([&] { return sink->ends == 1; }, 2000)) << "the failed stream still ends downstream";
  EXPECT_EQ(DrainCodes(events.Get(), 300), std::vector<LONG>{EC_ERRORABORT}) << "told once, and no completion after";
  control->Stop();
}

