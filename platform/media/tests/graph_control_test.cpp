// Running graphs of mock filters: completion counting, notification, seeking with flush,
// rates, cueing after Stop, frame step, and the forwarded interfaces.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/messages.h"
#include "platform/media/graph/filter_graph.h"
#include "platform/media/tests/mock_filters.h"

using namespace mock;

namespace {

// Each case runs with the video stream delivered directly and through a delivery queue.
struct Running : ::testing::TestWithParam<bool> {
  CFilterRegistry registry;
  ComPtr<IGraphBuilder> graph = CFilterGraph::Create(&registry);
  // The video renderer is the one the cue, seek and frame-step cases inspect, through its
  // cuedStart, rendered and flushes counters.
  ComPtr<MockRenderer> video = Make<MockRenderer>(kTypeA, GUID{}, true);
  ComPtr<MockRenderer> audio = Make<MockRenderer>(kTypeB);
  // 10 samples of 5 ms each per stream.
  ComPtr<MockSource> source = Make<MockSource>(std::vector<GUID>{kTypeA, kTypeB}, 10, 50000);
  ComPtr<IMediaControl> control = graph.As<IMediaControl>(IID_IMediaControl);
  ComPtr<IMediaEventEx> events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
  ComPtr<IMediaSeeking> seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking);

  void SetUp() override {
    // Only pin 0, the kTypeA video stream, gets the delivery queue; the audio pin always delivers
    // directly, so a Queued case runs both paths at once.
    if (GetParam()) source->pins_[0]->SetDeliveryQueue(3, 1);
    graph->AddFilter(video.Get(), "video");
    graph->AddFilter(audio.Get(), "audio");
    graph->AddFilter(source.Get(), "source");
    // A failed Render ends SetUp here, so no case body runs on a half-built graph.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(graph->Render(source->GetPin(i)), S_OK);
  }
  // Stops the graph before the members are released, so no run outlives the case that started it.
  void TearDown() override { control->Stop(); }

  // Collects queued event codes in order, waiting waitMs for the first and then 100 ms for each
  // further one, and stops at the first call that does not return S_OK. For example, Drain(200)
  // with one event queued returns {EC_COMPLETE} after one extra 100 ms wait.
  std::vector<LONG> Drain(LONG waitMs) {
    std::vector<LONG> codes;
    LONG code;
    LONG_PTR p1, p2;
    while (events->GetEvent(&code, &p1, &p2, waitMs) == S_OK) {
      codes.push_back(code);
      waitMs = 100;
    }
    return codes;
  }
};

// Polls every 5 ms for ms/5 rounds (400 with the default), then checks once more, so a condition
// that turns true during the last sleep still counts. With ms under 5 there is only that final
// check.
template <typename Pred>
bool WaitFor(Pred pred, int ms = 2000) {
  for (int i = 0; i < ms / 5; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

}  // namespace

TEST_P(Running, CompleteIsQueuedOnceAfterEveryRendererEnded) {
  auto target = std::make_shared<platform::MessageQueueTarget>();
  HWND hwnd = platform::RegisterWindowTarget(target);
  // Each queued event should post one WM_USER + 7 message whose lParam carries the 42 given here.
  ASSERT_EQ(events->SetNotifyWindow(reinterpret_cast<OAHWND>(hwnd), WM_USER + 7, 42), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  LONG code = 0;
  ASSERT_EQ(events->WaitForCompletion(3000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(video->rendered, 10);
  EXPECT_EQ(audio->rendered, 10);
  // WaitForCompletion leaves the event queued: draining afterwards still finds it, and finds it
  // once, although both renderers ended.
  EXPECT_EQ(Drain(200), std::vector<LONG>{EC_COMPLETE});
  platform::Message m;
  ASSERT_TRUE(target->Take(&m, 0));
  EXPECT_EQ(m.message, WM_USER + 7);
  EXPECT_EQ(m.lParam, 42);
  EXPECT_FALSE(target->Take(&m, 0)) << "one message per queued event";
  platform::UnregisterWindowTarget(hwnd);
}

// Each EC_COMPLETE names the renderer that ended. The graph passes one on only when every renderer
// has reported, and E_ABORT from GetEvent here means the 50 ms ran out with nothing queued.
TEST_P(Running, NoCompleteWhileOneRendererStillPlays) {
  ComPtr<IMediaEventSink> sink = graph.As<IMediaEventSink>(IID_IMediaEventSink);
  ASSERT_EQ(control->Pause(), S_OK);
  sink->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(video.Get())));
  LONG code;
  LONG_PTR p1, p2;
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 50), E_ABORT);
  sink->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(video.Get())));
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 50), E_ABORT) << "the same renderer counted twice";
  sink->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(audio.Get())));
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 50), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
}

// The abort is passed on even though the graph never ran, with its HRESULT in the first parameter;
// the 0 ms wait means it must already be queued.
TEST_P(Running, ErrorAbortIsPassedOn) {
  ComPtr<IMediaEventSink> sink = graph.As<IMediaEventSink>(IID_IMediaEventSink);
  sink->Notify(EC_ERRORABORT, E_FAIL, 0);
  LONG code;
  LONG_PTR p1, p2;
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, EC_ERRORABORT);
  EXPECT_EQ(p1, E_FAIL);
}

TEST_P(Running, PauseCuesFirstSampleAndReportsPaused) {
  ASSERT_EQ(control->Pause(), S_OK);
  FILTER_STATE state;
  // GetState waits up to 2000 ms for the pause to finish cueing, so cuedStart is read only after
  // the first sample arrived.
  EXPECT_EQ(control->GetState(2000, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  EXPECT_EQ(video->cuedStart, 0);
  EXPECT_EQ(video->rendered, 0) << "nothing is rendered on the clock while paused";
}

TEST_P(Running, SeekWhilePausedFlushesAndCuesTheNewPosition) {
  ASSERT_EQ(control->Pause(), S_OK);
  FILTER_STATE state;
  ASSERT_EQ(control->GetState(2000, &state), S_OK);
  const int seeksBefore = source->seekCalls;
  // Positions are in 100 ns units: 200000 is 20 ms, and with 50000 per sample that is sample 4,
  // leaving samples 4 to 9, six in all, to render.
  LONGLONG target = 200000;  // 20 ms = sample 4
  ASSERT_EQ(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  EXPECT_EQ(source->seekCalls, seeksBefore + 1) << "the source is moved once, not once per renderer";
  EXPECT_GE(video->flushes, 1);
  EXPECT_GE(audio->flushes, 1);
  // The cue of the new position shows as cuedStart 0 because the renderer's sample times count
  // from the start of the new segment.
  ASSERT_TRUE(WaitFor([&] { return video->cuedStart == 0 && video->flushes >= 1; }));
  LONGLONG position = -1;
  ASSERT_EQ(seeking->GetCurrentPosition(&position), S_OK);
  // The graph reports the stream position it sought to, not the segment-relative time of the cued
  // sample.
  EXPECT_EQ(position, 200000);
  ASSERT_EQ(control->Run(), S_OK);
  LONG code;
  ASSERT_EQ(events->WaitForCompletion(3000, &code), S_OK);
  EXPECT_EQ(video->rendered, 6) << "samples 4..9 after the seek";
}

TEST_P(Running, RelativeSeekAddsToCurrentPosition) {
  ASSERT_EQ(control->Pause(), S_OK);
  LONGLONG target = 100000;
  seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0);
  LONGLONG delta = 150000;
  ASSERT_EQ(seeking->SetPositions(&delta, AM_SEEKING_RelativePositioning, nullptr, 0), S_OK);
  // seekTargets is read under the source's seekMutex.
  std::lock_guard lock(source->seekMutex);
  // The relative delta is added to the position set just before: 100000 + 150000 = 250000.
  EXPECT_EQ(source->seekTargets.back(), 250000);
}

// Stop keeps the position (300000), and the next Pause seeks the source back to it before cueing.
TEST_P(Running, PauseAfterStopCuesAtStoppedPosition) {
  ASSERT_EQ(control->Pause(), S_OK);
  LONGLONG target = 300000;
  seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0);
  ASSERT_EQ(control->Stop(), S_OK);
  LONGLONG position = 0;
  seeking->GetCurrentPosition(&position);
  EXPECT_EQ(position, 300000);
  ASSERT_EQ(control->Pause(), S_OK);
  std::lock_guard lock(source->seekMutex);
  EXPECT_EQ(source->seekTargets.back(), 300000);
}

// Zero and negative rates are refused with E_INVALIDARG; 2.0 is taken and read back unchanged.
TEST_P(Running, RateZeroAndNegativeAreRefused) {
  EXPECT_EQ(seeking->SetRate(0.0), E_INVALIDARG);
  EXPECT_EQ(seeking->SetRate(-1.0), E_INVALIDARG);
  EXPECT_EQ(seeking->SetRate(2.0), S_OK);
  double rate = 0;
  seeking->GetRate(&rate);
  EXPECT_EQ(rate, 2.0);
}

TEST_P(Running, DurationComesFromTheSource) {
  LONGLONG duration = 0;
  ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
  // Ten samples of 50000 each make 500000, 50 ms.
  EXPECT_EQ(duration, 500000);
}

TEST_P(Running, FrameStepShowsExactlyOneMoreSample) {
  ComPtr<IVideoFrameStep> step = graph.As<IVideoFrameStep>(IID_IVideoFrameStep);
  ASSERT_EQ(control->Pause(), S_OK);
  FILTER_STATE state;
  ASSERT_EQ(control->GetState(2000, &state), S_OK);
  ASSERT_EQ(video->cuedStart, 0);
  // Succeeds here, while the empty graph in GraphForwarding answers E_NOINTERFACE, so a filter in
  // this graph offers stepping.
  EXPECT_EQ(step->CanStep(0, nullptr), S_OK);
  ASSERT_EQ(step->Step(1, nullptr), S_OK);
  std::vector<LONG> codes = Drain(2000);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), EC_STEP_COMPLETE);
  // One step moves the picture on by exactly one sample length, 0 to 50000, and the graph position
  // follows it.
  EXPECT_EQ(video->cuedStart, 50000);
  LONGLONG position = 0;
  seeking->GetCurrentPosition(&position);
  EXPECT_EQ(position, 50000);
}

// A graph that counts its references and hears events.
class CountingGraph final : public IFilterGraph, public IMediaEventSink {
 public:
  // IUnknown maps to the IFilterGraph base, and every successful lookup counts one reference, so
  // refs shows any reference a filter takes.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IMediaEventSink) *out = static_cast<IMediaEventSink*>(this);
    else if (iid == IID_IUnknown || iid == IID_IFilterGraph) *out = static_cast<IFilterGraph*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  // Never deletes: the object lives on the stack and refs only counts.
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT AddFilter(IBaseFilter*, const char*) override { return E_NOTIMPL; }
  HRESULT RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
  HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
  HRESULT FindFilterByName(const char*, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT ConnectDirect(IPin*, IPin*, const CMediaType*) override { return E_NOTIMPL; }
  HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }
  HRESULT Disconnect(IPin*) override { return E_NOTIMPL; }
  // Records the reference count at the moment of each event, to show whether the sender held an
  // extra one.
  HRESULT Notify(LONG code, LONG_PTR, LONG_PTR) override {
    codes.push_back(code);
    refsDuringNotify.push_back(refs);
    return S_OK;
  }

  // Starts at 1 for the case's own stack object.
  int refs = 1;
  std::vector<LONG> codes;
  std::vector<int> refsDuringNotify;
};

// A filter's event, sent from a streaming thread, takes no reference on the graph: a reference
// dropped last on that thread would tear the graph down there, and the teardown joins it.
TEST(FilterEvents, ReachTheGraphWithoutAReferenceAndStopWhenTheFilterLeaves) {
  CountingGraph graph;
  auto filter = Make<MockRenderer>(kTypeA);
  ASSERT_EQ(S_OK, filter->JoinFilterGraph(&graph, "renderer"));
  EXPECT_EQ(1, graph.refs);  // the filter holds none
  EXPECT_EQ(S_OK, filter->NotifyEvent(EC_ERRORABORT, E_FAIL, 0));
  EXPECT_EQ(std::vector<LONG>{EC_ERRORABORT}, graph.codes);
  // The count seen during Notify is still 1, so the event was sent without a reference on the
  // graph.
  EXPECT_EQ(std::vector<int>{1}, graph.refsDuringNotify);
  ASSERT_EQ(S_OK, filter->JoinFilterGraph(nullptr, nullptr));
  // After leaving the graph, NotifyEvent answers S_FALSE and nothing more reaches the old graph.
  EXPECT_EQ(S_FALSE, filter->NotifyEvent(EC_ERRORABORT, E_FAIL, 0));
  EXPECT_EQ(1u, graph.codes.size());
  EXPECT_EQ(1, graph.refs);
}

TEST(GraphForwarding, InterfacesFailWhenNoFilterOffersThem) {
  CFilterRegistry registry;
  ComPtr<IGraphBuilder> graph = CFilterGraph::Create(&registry);
  ComPtr<IVideoWindow> window = graph.As<IVideoWindow>(IID_IVideoWindow);
  ComPtr<IBasicAudio> audio = graph.As<IBasicAudio>(IID_IBasicAudio);
  ComPtr<IBasicVideo> video = graph.As<IBasicVideo>(IID_IBasicVideo);
  ComPtr<IVideoFrameStep> step = graph.As<IVideoFrameStep>(IID_IVideoFrameStep);
  // A graph with no filters still hands out these interfaces; each call on them then fails with
  // E_NOINTERFACE.
  ASSERT_TRUE(window && audio && video && step) << "the graph always answers these interfaces";
  LONG v = 0, w = 0, h = 0;
  EXPECT_EQ(window->get_Visible(&v), E_NOINTERFACE);
  EXPECT_EQ(audio->get_Volume(&v), E_NOINTERFACE);
  EXPECT_EQ(video->GetVideoSize(&w, &h), E_NOINTERFACE);
  EXPECT_EQ(step->CanStep(0, nullptr), E_NOINTERFACE);
}

TEST_P(Running, AbortIsQueuedOnceAndNoCompletionFollowsIt) {
  ComPtr<IMediaEventSink> sink = graph.As<IMediaEventSink>(IID_IMediaEventSink);
  ASSERT_EQ(control->Pause(), S_OK);
  sink->Notify(EC_ERRORABORT, E_FAIL, 0);
  // Only the first abort is queued; the second, with E_OUTOFMEMORY, is dropped.
  sink->Notify(EC_ERRORABORT, E_OUTOFMEMORY, 0);
  // The streams that still end after the abort do not make a completion as well, only the
  // word that they have played out, once the last of them has.
  LONG code;
  LONG_PTR p1, p2;
  sink->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(video.Get())));
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, EC_ERRORABORT);
  EXPECT_EQ(p1, E_FAIL) << "the first failure tells the cause";
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 50), E_ABORT) << "one stream is still playing";
  sink->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(audio.Get())));
  // The repeated report from the same renderer is not counted again, so EC_ABORTED_STREAMS_ENDED
  // is queued only once.
  sink->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(audio.Get())));
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, EC_ABORTED_STREAMS_ENDED);
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 50), E_ABORT);
  // A seek starts a new run, which can end normally again.
  LONGLONG zero = 0;
  // The seek clears the aborted state, so the run that follows can end with EC_COMPLETE again.
  ASSERT_EQ(seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_EQ(events->WaitForCompletion(3000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
}

namespace {

// Holds its first end report between the check that it is running and the report itself,
// until the test lets it go.
class GatedRenderer final : public MockRenderer {
 public:
  GatedRenderer() : MockRenderer(kTypeA) {}
  void OnEndOfStream() override {
    // Only the first end report is held; exchange lets exactly one caller take the gate, and any
    // later report passes straight through.
    if (gateUsed_.exchange(true)) return;
    std::unique_lock lock(mutex_);
    reached_ = true;
    cv_.notify_all();
    // The wait releases mutex_, so LetGo can take it and set released_.
    cv_.wait(lock, [this] { return released_; });
  }
  // Returns false if no end report was held within ms.
  bool WaitReached(int ms) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return reached_; });
  }
  void LetGo() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  std::atomic<bool> gateUsed_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  bool reached_ = false;
  bool released_ = false;
};

}  // namespace

// Ten samples of 200000 each: 10 rendered before the seek plus 10 after it make the 20 checked at
// the end.
TEST(RendererEnd, EndOfTheOldSegmentIsNotCountedAfterASeek) {
  CFilterRegistry registry;
  ComPtr<IGraphBuilder> graph = CFilterGraph::Create(&registry);
  ComPtr<GatedRenderer> renderer = Make<GatedRenderer>();
  // 10 samples of 20 ms: the new segment takes 200 ms to play.
  ComPtr<MockSource> source = Make<MockSource>(std::vector<GUID>{kTypeA}, 10, 200000);
  graph->AddFilter(renderer.Get(), "renderer");
  graph->AddFilter(source.Get(), "source");
  ASSERT_EQ(graph->Render(source->GetPin(0)), S_OK);
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  auto events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
  auto seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking);

  ASSERT_EQ(control->Run(), S_OK);
  // The renderer has decided its stream ended and is now held before reporting it.
  ASSERT_TRUE(renderer->WaitReached(3000));
  // The end is decided; a seek flushes before it is reported.
  std::thread seek([&] {
    LONGLONG zero = 0;
    seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, 0);
  });
  // The seek has flushed the renderer while its end report is still held; only then is the report
  // let go, so it arrives after the flush and must count for the old segment only.
  ASSERT_TRUE(WaitFor([&] { return renderer->flushes >= 1; }));
  renderer->LetGo();
  // Joined only after LetGo, so the seek is never waited on while the renderer is still held.
  seek.join();
  LONG code = 0;
  LONG_PTR p1, p2;
  // The new segment needs 200 ms to play, so any event within 100 ms could only be the stale end.
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 100), E_ABORT) << "no completion at the start of the new segment";
  ASSERT_EQ(events->WaitForCompletion(3000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(renderer->rendered, 20) << "the completion comes after the new segment has played";
  control->Stop();
}

namespace {

// Reports a failure to the graph from inside the flush of a seek.
class FailsDuringFlush final : public MockRenderer {
 public:
  FailsDuringFlush() : MockRenderer(kTypeA) {}
  void OnFlush() override {
    // The base call comes first so the flush is still counted before the abort is reported from
    // inside it.
    MockRenderer::OnFlush();
    NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
  }
};

}  // namespace

TEST(RendererEnd, AbortDuringASeekIsNotFollowedByACompletion) {
  CFilterRegistry registry;
  ComPtr<IGraphBuilder> graph = CFilterGraph::Create(&registry);
  ComPtr<FailsDuringFlush> renderer = Make<FailsDuringFlush>();
  ComPtr<MockSource> source = Make<MockSource>(std::vector<GUID>{kTypeA}, 10, 50000);
  graph->AddFilter(renderer.Get(), "renderer");
  graph->AddFilter(source.Get(), "source");
  ASSERT_EQ(graph->Render(source->GetPin(0)), S_OK);
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  auto events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
  auto seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking);
  ASSERT_EQ(control->Run(), S_OK);
  LONGLONG zero = 0;
  // Unlike a seek made after an abort, an abort raised during the seek's own flush still holds for
  // the run that follows.
  ASSERT_EQ(seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  ASSERT_TRUE(WaitFor([&] { return renderer->rendered >= 10; }));
  std::vector<LONG> codes;
  LONG code;
  LONG_PTR p1, p2;
  while (events->GetEvent(&code, &p1, &p2, 300) == S_OK) codes.push_back(code);
  // Events are read until a 300 ms wait runs out; the list must hold the abort and the end of the
  // aborted streams, and no EC_COMPLETE.
  EXPECT_EQ(codes, (std::vector<LONG>{EC_ERRORABORT, EC_ABORTED_STREAMS_ENDED}))
      << "the client hears of the failure once, and not of an end";
  control->Stop();
}

// false runs as Direct and true as Queued, matching the parameter SetUp uses to add the delivery
// queue.
INSTANTIATE_TEST_SUITE_P(Delivery, Running, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Queued" : "Direct"; });
