// Automatic connection: filters in the graph first (newest first), then registered filters
// by merit, backing out of dead ends, and partial rendering.
#include <gtest/gtest.h>

#include "platform/media/graph/filter_graph.h"
#include "platform/media/tests/mock_filters.h"

using namespace mock;

namespace {

// Only the last digit differs. ClassOf compares a filter's class with these ids to tell which
// registration a filter came from.
constexpr CLSID kRegA = MakeGuid("{10000000-0000-0000-0000-000000000001}");
constexpr CLSID kRegB = MakeGuid("{10000000-0000-0000-0000-000000000002}");
constexpr CLSID kRegC = MakeGuid("{10000000-0000-0000-0000-000000000003}");
constexpr CLSID kRegD = MakeGuid("{10000000-0000-0000-0000-000000000004}");

// index must be below the filter's pin count; the vector is indexed without a check.
IPin* PinOf(IBaseFilter* filter, int index) {
  auto pins = PinsOf(filter);
  return pins[static_cast<std::size_t>(index)].Get();
}

// Returns the filter that owns the output's peer pin, or an empty pointer when ConnectedTo fails,
// as on an unconnected pin.
ComPtr<IBaseFilter> Downstream(IPin* output) {
  ComPtr<IPin> peer;
  if (FAILED(output->ConnectedTo(peer.Put()))) return {};
  return FilterOfPin(peer.Get());
}

CLSID ClassOf(IBaseFilter* filter) {
  CLSID clsid{};
  filter->GetClassID(&clsid);
  return clsid;
}

// Each test gets a fresh registry and graph. registry is declared first, so it is destroyed after
// the graph that was created with its address.
struct Fixture : ::testing::Test {
  CFilterRegistry registry;
  ComPtr<IGraphBuilder> graph = CFilterGraph::Create(&registry);
};

}  // namespace

// Both renderers fit, and a preferred registered renderer would fit too; only the newest in-graph
// filter may be chosen.
TEST_F(Fixture, RenderPrefersNewestFilterAlreadyInGraph) {
  auto older = Make<MockRenderer>(kTypeA);
  auto newer = Make<MockRenderer>(kTypeA);
  std::atomic<int> created{0};
  registry.Register(RendererRegistration(kRegA, kTypeA, MERIT_PREFERRED, &created));
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  ASSERT_EQ(graph->AddFilter(older.Get(), "older"), S_OK);
  ASSERT_EQ(graph->AddFilter(newer.Get(), "newer"), S_OK);
  ASSERT_EQ(graph->AddFilter(source.Get(), "source"), S_OK);

  ASSERT_EQ(graph->Render(PinOf(source.Get(), 0)), S_OK);
  EXPECT_EQ(Downstream(PinOf(source.Get(), 0)).Get(), static_cast<IBaseFilter*>(newer.Get()));
  // created counts instances made from the registration; it stays 0 because an in-graph filter
  // fitted.
  EXPECT_EQ(created, 0) << "a registered filter was made although one in the graph fitted";
}

TEST_F(Fixture, RegisteredFiltersAreTriedByMerit) {
  registry.Register(RendererRegistration(kRegA, kTypeA, MERIT_UNLIKELY));
  registry.Register(RendererRegistration(kRegB, kTypeA, MERIT_PREFERRED));
  registry.Register(RendererRegistration(kRegC, kTypeA, MERIT_DO_NOT_USE));
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  graph->AddFilter(source.Get(), "source");

  ASSERT_EQ(graph->Render(PinOf(source.Get(), 0)), S_OK);
  // The preferred registration beats the unlikely one, and the do-not-use one is not the one
  // connected.
  EXPECT_EQ(ClassOf(Downstream(PinOf(source.Get(), 0)).Get()), kRegB);
  // Source plus one renderer: no other filter that was tried stays in the graph.
  EXPECT_EQ(FiltersOf(graph.Get()).size(), 2u);
}

TEST_F(Fixture, DeadEndTransformIsBackedOutAndRemoved) {
  // A -> B has no renderer; A -> C does. The B transform has the higher merit.
  std::atomic<int> deadEnds{0};
  // deadEnds goes to the higher-merit transform, whose output has no renderer. Reaching at least 1
  // shows it was tried before it was backed out.
  registry.Register(TransformRegistration(kRegA, kTypeA, kTypeB, MERIT_PREFERRED, &deadEnds));
  registry.Register(TransformRegistration(kRegB, kTypeA, kTypeC, MERIT_NORMAL));
  registry.Register(RendererRegistration(kRegC, kTypeC, MERIT_NORMAL));
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  graph->AddFilter(source.Get(), "source");

  ASSERT_EQ(graph->Render(PinOf(source.Get(), 0)), S_OK);
  EXPECT_GE(deadEnds, 1) << "the preferred transform was never tried";
  auto filters = FiltersOf(graph.Get());
  // Source, the lower-merit transform and the renderer.
  ASSERT_EQ(filters.size(), 3u);
  for (auto& f : filters) EXPECT_NE(ClassOf(f.Get()), kRegA) << "dead-end transform left in the graph";
  auto transform = Downstream(PinOf(source.Get(), 0));
  EXPECT_EQ(ClassOf(transform.Get()), kRegB);
  // Pin 1 of the transform is its output; pin 0 is its input.
  EXPECT_EQ(ClassOf(Downstream(PinOf(transform.Get(), 1)).Get()), kRegC);
}

TEST_F(Fixture, InGraphFilterThatLeadsNowhereIsDisconnectedButKept) {
  auto stray = Make<MockTransform>(kTypeA, kTypeB);  // nothing renders B
  registry.Register(RendererRegistration(kRegA, kTypeA, MERIT_NORMAL));
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  graph->AddFilter(stray.Get(), "stray");
  graph->AddFilter(source.Get(), "source");

  ASSERT_EQ(graph->Render(PinOf(source.Get(), 0)), S_OK);
  EXPECT_EQ(ClassOf(Downstream(PinOf(source.Get(), 0)).Get()), kRegA);
  EXPECT_FALSE(stray->Input()->IsConnected());
  // The stray stays in the graph, unconnected, beside the source and the registered renderer.
  EXPECT_EQ(FiltersOf(graph.Get()).size(), 3u);
}

TEST_F(Fixture, RenderFailsCleanlyWhenNothingFits) {
  registry.Register(TransformRegistration(kRegA, kTypeA, kTypeB, MERIT_NORMAL));
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  graph->AddFilter(source.Get(), "source");
  EXPECT_EQ(graph->Render(PinOf(source.Get(), 0)), VFW_E_CANNOT_RENDER);
  // The transform that was tried was removed, leaving only the source.
  EXPECT_EQ(FiltersOf(graph.Get()).size(), 1u);
  // A second attempt fails the same way, so the first left no connection behind.
  EXPECT_EQ(graph->Render(PinOf(source.Get(), 0)), VFW_E_CANNOT_RENDER);
}

TEST_F(Fixture, RenderOfConnectedPinIsRefused) {
  auto renderer = Make<MockRenderer>(kTypeA);
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  graph->AddFilter(renderer.Get(), "r");
  graph->AddFilter(source.Get(), "s");
  ASSERT_EQ(graph->Render(PinOf(source.Get(), 0)), S_OK);
  EXPECT_EQ(graph->Render(PinOf(source.Get(), 0)), VFW_E_ALREADY_CONNECTED);
}

TEST_F(Fixture, RenderFileIsPartialWhenOnlySomeStreamsRender) {
  // The source filter is chosen by its file test; its stream W has no renderer.
  FilterRegistration src;
  src.clsid = kRegD;
  src.name = "Mock File Source";
  src.merit = MERIT_NORMAL;
  // Two bases each declare the IUnknown methods. The overrides forward to MockSource, so there is
  // one reference count and one lookup.
  struct LoadableSource : MockSource, IFileSourceFilter {
    LoadableSource() : MockSource({kTypeA, kTypeW}) {}
    HRESULT QueryInterface(REFIID iid, void** out) override { return MockSource::QueryInterface(iid, out); }
    ULONG AddRef() override { return MockSource::AddRef(); }
    ULONG Release() override { return MockSource::Release(); }
    // Hands out the IFileSourceFilter face of this object and adds the reference the caller owns;
    // other interfaces go to MockSource.
    HRESULT QueryOther(REFIID iid, void** out) override {
      if (iid != IID_IFileSourceFilter) return MockSource::QueryOther(iid, out);
      *out = static_cast<IFileSourceFilter*>(this);
      AddRef();
      return S_OK;
    }
    HRESULT Load(const char*, const CMediaType*) override { return S_OK; }
    HRESULT GetCurFile(std::string*, CMediaType*) override { return S_OK; }
  };
  src.create = [] { return ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(new LoadableSource())); };
  // Claims every file, so this source is picked for any existing path, such as /proc/self/exe
  // below.
  src.opensFile = [](const std::string&, const std::vector<BYTE>&) { return true; };
  registry.Register(src);
  registry.Register(RendererRegistration(kRegA, kTypeA, MERIT_NORMAL));

  // Stream A reaches the renderer but stream W does not, giving the partial-success code.
  EXPECT_EQ(graph->RenderFile("/proc/self/exe", nullptr), VFW_S_PARTIAL_RENDER);
  // The source and one renderer; nothing was kept for stream W.
  EXPECT_EQ(FiltersOf(graph.Get()).size(), 2u);
}

TEST_F(Fixture, RenderFileOfMissingFileFails) {
  EXPECT_EQ(graph->RenderFile("/nonexistent/file.avi", nullptr), VFW_E_FILE_NOT_FOUND);
  // A missing file adds no source filter.
  EXPECT_TRUE(FiltersOf(graph.Get()).empty());
}

TEST_F(Fixture, RemoveFilterDisconnectsBothSides) {
  auto renderer = Make<MockRenderer>(kTypeA);
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  graph->AddFilter(renderer.Get(), "r");
  graph->AddFilter(source.Get(), "s");
  ASSERT_EQ(graph->Render(PinOf(source.Get(), 0)), S_OK);
  ASSERT_EQ(graph->RemoveFilter(renderer.Get()), S_OK);
  EXPECT_FALSE(source->GetPin(0)->IsConnected());
  EXPECT_FALSE(renderer->Input()->IsConnected());
  // After the first removal the filter is no longer in the graph, so a second call reports it as
  // not found.
  EXPECT_EQ(graph->RemoveFilter(renderer.Get()), VFW_E_NOT_FOUND);
}

TEST_F(Fixture, EnumFiltersIsNewestFirstAndResets) {
  auto a = Make<MockRenderer>(kTypeA);
  auto b = Make<MockRenderer>(kTypeB);
  graph->AddFilter(a.Get(), "a");
  graph->AddFilter(b.Get(), "b");
  ComPtr<IEnumFilters> e;
  ASSERT_EQ(graph->EnumFilters(e.Put()), S_OK);
  IBaseFilter* got[3] = {};
  ULONG n = 0;
  // Asking for 3 with only 2 present gives S_FALSE and n = 2. Each pointer returned carries a
  // reference, which is released below.
  EXPECT_EQ(e->Next(3, got, &n), S_FALSE);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(got[0], static_cast<IBaseFilter*>(b.Get()));
  EXPECT_EQ(got[1], static_cast<IBaseFilter*>(a.Get()));
  got[0]->Release();
  got[1]->Release();
  // Reset starts the walk again at the newest filter.
  e->Reset();
  EXPECT_EQ(e->Next(1, got, &n), S_OK);
  EXPECT_EQ(got[0], static_cast<IBaseFilter*>(b.Get()));
  got[0]->Release();
}

TEST_F(Fixture, EnumFiltersResetSeesFiltersRemovedAndAddedSince) {
  auto a = Make<MockRenderer>(kTypeA);
  auto b = Make<MockRenderer>(kTypeB);
  auto c = Make<MockRenderer>(kTypeC);
  graph->AddFilter(a.Get(), "a");
  graph->AddFilter(b.Get(), "b");
  ComPtr<IEnumFilters> e;
  ASSERT_EQ(graph->EnumFilters(e.Put()), S_OK);
  // A walk that removes a filter and starts again, as clean-up loops do.
  graph->RemoveFilter(b.Get());
  graph->AddFilter(c.Get(), "c");
  // Reset sees the current list: b is gone and c, added last, comes first.
  e->Reset();
  IBaseFilter* got[3] = {};
  ULONG n = 0;
  EXPECT_EQ(e->Next(3, got, &n), S_FALSE);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(got[0], static_cast<IBaseFilter*>(c.Get()));
  EXPECT_EQ(got[1], static_cast<IBaseFilter*>(a.Get()));
  got[0]->Release();
  got[1]->Release();
}

TEST_F(Fixture, DuplicateNamesAreMadeUnique) {
  auto a = Make<MockRenderer>(kTypeA);
  auto b = Make<MockRenderer>(kTypeA);
  graph->AddFilter(a.Get(), "Renderer");
  graph->AddFilter(b.Get(), "Renderer");
  ComPtr<IBaseFilter> found;
  ASSERT_EQ(graph->FindFilterByName("Renderer", found.Put()), S_OK);
  // The first filter keeps the name, so the lookup finds a and b was renamed.
  EXPECT_EQ(found.Get(), static_cast<IBaseFilter*>(a.Get()));
  FILTER_INFO info;
  b->QueryFilterInfo(&info);
  EXPECT_NE(info.achName, "Renderer");
  // QueryFilterInfo returns the graph with a reference held.
  if (info.pGraph) info.pGraph->Release();
}

TEST_F(Fixture, IntelligentConnectInsertsTransform) {
  registry.Register(TransformRegistration(kRegA, kTypeA, kTypeC, MERIT_NORMAL));
  auto renderer = Make<MockRenderer>(kTypeC);
  auto source = Make<MockSource>(std::vector<GUID>{kTypeA});
  graph->AddFilter(renderer.Get(), "r");
  graph->AddFilter(source.Get(), "s");
  // Nothing connects A to C directly, so Connect must insert the registered A-to-C transform
  // between source and renderer.
  ASSERT_EQ(graph->Connect(PinOf(source.Get(), 0), renderer->Input()), S_OK);
  EXPECT_EQ(ClassOf(Downstream(PinOf(source.Get(), 0)).Get()), kRegA);
  EXPECT_TRUE(renderer->Input()->IsConnected());
}
