/*
 * Runs RemoveUnconnectedFilters on a real filter graph built from mock filters: a chain whose
 * renderer is taken away, a splitter with one used output, lone filters beside a connected pair,
 * and a filter without pins.
 */
#include "engine/graph/RemoveUnconnectedFilters.h"

#include <gtest/gtest.h>

#include "platform/media/graph/filter_graph.h"
#include "platform/media/tests/mock_filters.h"

using namespace mock;

namespace {

struct Chain : ::testing::Test {
  CFilterRegistry registry;
  ComPtr<IGraphBuilder> graph = CFilterGraph::Create(&registry);

  // Compares addresses, so it tells whether this exact filter object is still in the graph.
  bool InGraph(IBaseFilter* filter) {
    for (auto& f : FiltersOf(graph.Get()))
      if (f.Get() == filter) return true;
    return false;
  }
};

}  // namespace

TEST_F(Chain, RemovingTheRendererTakesDecoderAndSourceWithIt) {
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  auto decoder = Make<MockTransform>(kTypeA, kTypeB);
  auto renderer = Make<MockRenderer>(kTypeB);
  graph->AddFilter(renderer.Get(), "renderer");
  graph->AddFilter(decoder.Get(), "decoder");
  graph->AddFilter(source.Get(), "source");
  ASSERT_EQ(graph->Render(source->GetPin(0)), S_OK);
  ASSERT_TRUE(renderer->Input()->IsConnected());

  // The decoder's output is now unconnected. After the decoder goes, the source's output is
  // unconnected too, so the restarted walks empty the graph.
  graph->RemoveFilter(renderer.Get());
  RemoveUnconnectedFilters(graph.Get());
  EXPECT_TRUE(FiltersOf(graph.Get()).empty());
}

// One connected output is enough to keep the splitter, even with its other output free.
TEST_F(Chain, SplitterWithOneConnectedOutputStays) {
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA, kTypeB});
  auto renderer = Make<MockRenderer>(kTypeA);
  graph->AddFilter(renderer.Get(), "renderer");
  graph->AddFilter(source.Get(), "splitter");
  ASSERT_EQ(graph->Render(source->GetPin(0)), S_OK);
  RemoveUnconnectedFilters(graph.Get());
  EXPECT_TRUE(InGraph(source.Get()));
  EXPECT_TRUE(InGraph(renderer.Get()));
}

TEST_F(Chain, LoneRendererAndLoneSourceGo) {
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  auto renderer = Make<MockRenderer>(kTypeC);
  auto kept = Make<MockRenderer>(kTypeA);
  auto keptSource = Make<MockSource>(std::vector<GUID>{kTypeA});
  graph->AddFilter(kept.Get(), "kept");
  graph->AddFilter(keptSource.Get(), "keptSource");
  ASSERT_EQ(graph->Render(keptSource->GetPin(0)), S_OK);
  graph->AddFilter(source.Get(), "source");
  graph->AddFilter(renderer.Get(), "renderer");
  RemoveUnconnectedFilters(graph.Get());
  EXPECT_FALSE(InGraph(source.Get()));
  EXPECT_FALSE(InGraph(renderer.Get()));
  EXPECT_TRUE(InGraph(kept.Get()));
  EXPECT_TRUE(InGraph(keptSource.Get()));
}

// With no pins, neither direction is marked unconnected, so the filter never counts as dangling.
TEST_F(Chain, FilterWithoutPinsIsNeverRemoved) {
  struct Pinless : CBaseFilter {
    Pinless() : CBaseFilter("pinless", GUID{}) {}
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }
  };
  auto pinless = ComPtr<IBaseFilter>(new Pinless());
  graph->AddFilter(pinless.Get(), "pinless");
  RemoveUnconnectedFilters(graph.Get());
  EXPECT_TRUE(InGraph(pinless.Get()));
  RemoveUnconnectedFilters(nullptr);  // no graph: nothing happens
}
