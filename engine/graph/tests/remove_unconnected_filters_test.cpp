/*
 * Tests RemoveUnconnectedFilters on a real filter graph made of mock filters, and also through
 * StickyGraph. StickyGraph refuses to remove one chosen filter and passes every other call to the
 * real graph. The fixture gives each test an empty graph, plus InGraph, which checks by object
 * address whether a filter is still present. The last test runs the walk on its own thread, so a
 * walk that never ends shows as a timeout rather than a hung run.
 */
#include "engine/graph/remove_unconnected_filters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/media/graph/filter_graph.h"
#include "platform/media/tests/mock_filters.h"

using namespace mock;

namespace {

struct Chain : ::testing::Test {
  CFilterRegistry registry;
  ComPtr<IGraphBuilder> graph = CFilterGraph::Create(&registry);

  bool InGraph(IBaseFilter* filter) {
    for (auto& f : FiltersOf(graph.Get()))
      if (f.Get() == filter) return true;
    return false;
  }
};

}  // namespace

// Once the renderer is gone, the decoder's output is free. Each removal restarts the walk, which
// then finds the source dangling as well.
TEST_F(Chain, RemovingTheRendererTakesDecoderAndSourceWithIt) {
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  auto decoder = Make<MockTransform>(kTypeA, kTypeB);
  auto renderer = Make<MockRenderer>(kTypeB);
  graph->AddFilter(renderer.Get(), "renderer");
  graph->AddFilter(decoder.Get(), "decoder");
  graph->AddFilter(source.Get(), "source");
  ASSERT_EQ(graph->Render(source->GetPin(0)), S_OK);
  ASSERT_TRUE(renderer->Input()->IsConnected());

  graph->RemoveFilter(renderer.Get());
  RemoveUnconnectedFilters(graph.Get());
  EXPECT_TRUE(FiltersOf(graph.Get()).empty());
}

// The splitter keeps its place because its first output is connected, even though the second is
// free.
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

// The pair joined by Render is kept. The source and renderer added afterwards stay unconnected,
// since kTypeC matches no output, and both go.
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

// A filter with no pins has neither direction marked unconnected.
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

namespace {
// A graph that refuses to let one filter go; everything else is the real graph's.
class StickyGraph final : public IGraphBuilder {
 public:
  // sticky_ is only compared, never called; the test keeps the filter alive through its own
  // reference.
  StickyGraph(ComPtr<IGraphBuilder> inner, IBaseFilter* sticky) : inner_(std::move(inner)), sticky_(sticky) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QueryInterfaceFor<IGraphBuilder, IFilterGraph>(this, iid, out, IID_IGraphBuilder, IID_IFilterGraph);
  }
  ULONG AddRef() override { return refs_.Increment(); }
  ULONG Release() override {
    const ULONG left = refs_.Decrement();
    if (left == 0) delete this;
    return left;
  }
  HRESULT AddFilter(IBaseFilter* f, const char* name) override { return inner_->AddFilter(f, name); }
  // E_FAIL is what makes the walk pass the filter over instead of restarting.
  HRESULT RemoveFilter(IBaseFilter* f) override { return f == sticky_ ? E_FAIL : inner_->RemoveFilter(f); }
  // Enumeration comes from the inner graph, so the refused filter keeps appearing in every walk.
  HRESULT EnumFilters(IEnumFilters** e) override { return inner_->EnumFilters(e); }
  HRESULT FindFilterByName(const char* n, IBaseFilter** f) override { return inner_->FindFilterByName(n, f); }
  HRESULT ConnectDirect(IPin* o, IPin* i, const CMediaType* mt) override { return inner_->ConnectDirect(o, i, mt); }
  HRESULT Reconnect(IPin* p) override { return inner_->Reconnect(p); }
  HRESULT Disconnect(IPin* p) override { return inner_->Disconnect(p); }
  HRESULT Connect(IPin* o, IPin* i) override { return inner_->Connect(o, i); }
  HRESULT Render(IPin* o) override { return inner_->Render(o); }
  HRESULT RenderFile(const char* f, const char* l) override { return inner_->RenderFile(f, l); }
  HRESULT Abort() override { return inner_->Abort(); }

 private:
  ~StickyGraph() = default;
  RefCount refs_{0};
  ComPtr<IGraphBuilder> inner_;
  IBaseFilter* sticky_;
};
}  // namespace

TEST_F(Chain, AFilterTheGraphWillNotRemoveIsPassedOverWithoutHanging) {
  auto stuck = Make<MockRenderer>(kTypeA);
  auto lone = Make<MockSource>(std::vector<GUID>{kTypeB});
  graph->AddFilter(lone.Get(), "lone");
  graph->AddFilter(stuck.Get(), "stuck");
  ComPtr<IGraphBuilder> sticky(new StickyGraph(graph, stuck.Get()));
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // The thread holds its own copies of sticky and the promise, so both outlive the test body if it
  // returns on a timeout.
  std::thread([sticky, done] {
    RemoveUnconnectedFilters(sticky.Get());
    done->set_value();
  }).detach();
  // Three seconds is the limit for a walk that should end almost at once.
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(3)), std::future_status::ready) << "the walk never ended";
  EXPECT_TRUE(InGraph(stuck.Get()));
  // The lone source is removed even though the refused filter stays in every walk.
  EXPECT_FALSE(InGraph(lone.Get())) << "the other dangling filter still goes";
}
