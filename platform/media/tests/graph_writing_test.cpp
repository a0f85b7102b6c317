// Graph behaviour that writing graphs rely on: in-place filters that keep samples back, and a
// start point given through the filters while the graph is stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/media/graph/filter_graph.h"
#include "platform/media/tests/mock_filters.h"

using namespace mock;

namespace {

// Keeps back every second sample.
class EveryOther final : public CTransInPlaceFilter {
 public:
  EveryOther() : CTransInPlaceFilter("every other", GUID{}) {}
  HRESULT CheckInputType(const CMediaType&) override { return S_OK; }
  HRESULT Transform(IMediaSample*) override { return (count_++ % 2) ? S_FALSE : S_OK; }

 private:
  int count_ = 0;
};

TEST(InPlaceFilter, SampleKeptBackIsNotDelivered) {
  CFilterRegistry registry;
  ComPtr<IGraphBuilder> graph = CFilterGraph::Create(&registry);
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA}, 10, 10000);
  auto filter = Make<EveryOther>();
  auto renderer = Make<MockRenderer>(kTypeA);
  graph->AddFilter(renderer.Get(), "renderer");
  graph->AddFilter(filter.Get(), "every other");
  graph->AddFilter(source.Get(), "source");
  ASSERT_EQ(S_OK, graph->Connect(source->GetPin(0), filter->Input()));
  ASSERT_EQ(S_OK, graph->Render(filter->Output()));
  ComPtr<IMediaControl> control = graph.As<IMediaControl>(IID_IMediaControl);
  ComPtr<IMediaEventEx> events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
  ASSERT_EQ(S_OK, control->Run());
  LONG code = 0;
  ASSERT_EQ(S_OK, events->WaitForCompletion(5000, &code));
  EXPECT_EQ(EC_COMPLETE, code);
  EXPECT_EQ(5, renderer->rendered.load());
  control->Stop();
}

TEST(StartPoint, GivenThroughAFilterSurvivesThePauseFromStopped) {
  CFilterRegistry registry;
  ComPtr<IGraphBuilder> graph = CFilterGraph::Create(&registry);
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA}, 10, 10000);
  auto renderer = Make<MockRenderer>(kTypeA);
  graph->AddFilter(renderer.Get(), "renderer");
  graph->AddFilter(source.Get(), "source");
  ASSERT_EQ(S_OK, graph->Render(source->GetPin(0)));
  ComPtr<IMediaSeeking> pin;
  ASSERT_EQ(S_OK, source->GetPin(0)->QueryInterface(IID_IMediaSeeking, pin.PutVoid()));
  LONGLONG start = 30000;
  ASSERT_EQ(S_OK, pin->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
  ComPtr<IMediaControl> control = graph.As<IMediaControl>(IID_IMediaControl);
  ASSERT_EQ(S_OK, control->Pause());
  {
    std::lock_guard lock(source->seekMutex);
    EXPECT_EQ(std::vector<REFERENCE_TIME>{30000}, source->seekTargets);  // not moved back to 0
  }
  // The graph reports from there.
  LONGLONG now = 0;
  graph.As<IMediaSeeking>(IID_IMediaSeeking)->GetCurrentPosition(&now);
  EXPECT_EQ(30000, now);
  // After a stop the graph's own position applies again.
  control->Stop();
  ASSERT_EQ(S_OK, control->Pause());
  {
    std::lock_guard lock(source->seekMutex);
    EXPECT_EQ(2u, source->seekTargets.size());
  }
  control->Stop();
}

}  // namespace
