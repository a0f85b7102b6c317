// Frame stepping on a renderer fed by hand, so that a step can be asked at a chosen moment.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/media/graph/filter_graph.h"
#include "platform/media/tests/mock_filters.h"

using namespace mock;

namespace {

// One output pin that delivers only what the test hands it.
class HandFedPin final : public CBaseOutputPin {
 public:
  explicit HandFedPin(CBaseFilter* filter) : CBaseOutputPin(filter, "Out") {}
  HRESULT CheckMediaType(const CMediaType& mt) override {
    return mt.subtype == kTypeA ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT GetMediaType(int position, CMediaType* mt) override {
    if (position != 0) return S_FALSE;
    *mt = TypeOf(kTypeA);
    return S_OK;
  }
  HRESULT DecideBufferSize(LONG* count, LONG* size) override {
    *count = 0;
    *size = 16;
    return S_OK;
  }
};

class HandFedSource final : public CBaseFilter {
 public:
  HandFedSource() : CBaseFilter("Hand-fed Source", GUID{}), pin(this) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override { return index == 0 ? &pin : nullptr; }
  HandFedPin pin;
};

struct SteppedGraph {
  CFilterRegistry registry;
  ComPtr<IGraphBuilder> graph = CFilterGraph::Create(&registry);
  ComPtr<HandFedSource> source = Make<HandFedSource>();
  ComPtr<MockRenderer> video = Make<MockRenderer>(kTypeA, GUID{}, true);
  ComPtr<IMediaControl> control = graph.As<IMediaControl>(IID_IMediaControl);
  ComPtr<IMediaEventEx> events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
  ComPtr<IVideoFrameStep> step = graph.As<IVideoFrameStep>(IID_IVideoFrameStep);
  std::vector<std::thread> feeders;

  SteppedGraph() {
    graph->AddFilter(source.Get(), "source");
    graph->AddFilter(video.Get(), "video");
    graph->ConnectDirect(&source->pin, video->Input(), nullptr);
  }
  ~SteppedGraph() {
    control->Stop();  // frees a feeder held by the paused renderer
    JoinFeeders();
  }
  void JoinFeeders() {
    for (auto& t : feeders) t.join();
    feeders.clear();
  }
  // Delivers samples at these times on a thread of their own (a paused renderer holds them).
  void Feed(std::vector<REFERENCE_TIME> starts) {
    feeders.emplace_back([this, starts] {
      const BYTE byte = 0;
      for (REFERENCE_TIME start : starts)
        if (source->pin.DeliverBytes(&byte, 1, &start, nullptr, true) != S_OK) return;
    });
  }
  bool StepCompleted() {
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    while (events->GetEvent(&code, &p1, &p2, 2000) == S_OK)
      if (code == EC_STEP_COMPLETE) return true;
    return false;
  }
};

bool WaitForStep(const std::function<bool()>& done) {
  for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

// A seek while paused flushes the picture on show; a step asked before the new position's
// picture arrives shows that picture and then steps one past it, as a step asked after it does.
TEST(FrameStep, AStepAskedBeforeTheSeeksPictureStepsPastIt) {
  SteppedGraph g;
  ASSERT_EQ(g.control->Pause(), S_OK);
  g.Feed({0});
  ASSERT_TRUE(WaitForStep([&] { return g.video->cuedStart == 0; }));
  // As a source does, the flush ends once the thread it freed has left.
  ASSERT_EQ(g.source->pin.DeliverBeginFlush(), S_OK);
  g.JoinFeeders();
  ASSERT_EQ(g.source->pin.DeliverEndFlush(), S_OK);
  ASSERT_EQ(g.step->Step(1, nullptr), S_OK);
  g.Feed({1'000'000, 1'400'000, 1'800'000});
  ASSERT_TRUE(g.StepCompleted());
  EXPECT_EQ(g.video->cuedStart, 1'400'000) << "the seek's picture, then one step";
}

}  // namespace
