// The video renderer's thread rules: the client may drive it from any thread without waiting
// for the GUI thread, and work it queued for the GUI thread survives the renderer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "platform/base/messages.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/render/video_renderer.h"

namespace {
using namespace std::chrono_literals;

std::string ThreadsFixture(const char* name) {
  const char* root = std::getenv("MORVANE_FIXTURES");
  return std::string(root ? root : "fixtures") + "/media/" + name;
}

void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

struct VideoGraph {
  ComPtr<IGraphBuilder> builder = platform::media::CreateFilterGraph();
  ComPtr<IMediaControl> control = builder.As<IMediaControl>(IID_IMediaControl);
  ComPtr<IVideoWindow> window = builder.As<IVideoWindow>(IID_IVideoWindow);
  bool Render() { return builder->RenderFile(ThreadsFixture("clip.mp4").c_str(), nullptr) == S_OK; }
};

// A client thread starts the graph while the GUI thread is busy waiting for that thread:
// making the widget is queued, never waited for.
TEST(VideoRendererThreads, StartingOnAClientThreadDoesNotWaitForTheGuiThread) {
  ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
  auto graph = std::make_shared<VideoGraph>();
  ASSERT_TRUE(graph->Render());
  auto paused = std::async(std::launch::async, [graph] { return graph->control->Pause(); });
  // The GUI thread does not run its loop until the client's call returned (or 3 s passed).
  const bool returned = paused.wait_for(3s) == std::future_status::ready;
  Pump(100);
  ASSERT_TRUE(returned) << "Pause waited for the GUI thread";
  EXPECT_TRUE(SUCCEEDED(paused.get()));
  FILTER_STATE state;
  graph->control->GetState(5000, &state);
  Pump(200);
  ComPtr<IVideoFrameProbe> probe;
  for (auto& f : FiltersOf(graph->builder.Get()))
    if (auto found = f.As<IVideoFrameProbe>(IID_IVideoFrameProbe)) probe = found;
  ASSERT_TRUE(probe);
  ASSERT_NE(probe->Widget(), nullptr) << "the queued widget was never made";
  EXPECT_GT(probe->PresentedCount(), 0);
  graph->control->Stop();
}

// The client changes the window from its own thread while pictures arrive and the GUI thread
// applies the changes; then the graph goes away on the client thread with work still queued.
// The sanitizer builds catch a renderer or widget touched after it is gone.
TEST(VideoRendererThreads, WindowChangesFromAClientThreadAndReleaseWithQueuedWork) {
  auto drain = std::make_shared<platform::MessageQueueTarget>();
  const HWND drainHandle = platform::RegisterWindowTarget(drain);
  QWidget owner;
  owner.resize(320, 240);
  const HWND ownerHandle = platform::RegisterWindowTarget(std::make_shared<platform::MessageQueueTarget>());
  platform::media::SetVideoOwnerResolver([&owner, ownerHandle](HWND h) { return h == ownerHandle ? &owner : nullptr; });
  {
    auto graph = std::make_shared<VideoGraph>();
    ASSERT_TRUE(graph->Render());
    ASSERT_EQ(graph->control->Pause(), S_OK);  // the widget is made here, on the GUI thread
    std::atomic<bool> done{false};
    std::thread client([graph, &done, drainHandle, ownerHandle] {
      graph->control->Run();
      for (int i = 0; i < 200; ++i) {
        graph->window->put_Owner(reinterpret_cast<OAHWND>(i % 2 ? ownerHandle : nullptr));
        graph->window->put_MessageDrain(reinterpret_cast<OAHWND>(drainHandle));
        graph->window->SetWindowPosition(i % 50, 0, 100 + i % 20, 80);
        graph->window->put_Visible(i % 3 ? OATRUE : OAFALSE);
        graph->window->HideCursor(i % 2);
        if (i % 50 == 0) graph->window->SetWindowForeground(0);
        LONG left, top, width, height;
        graph->window->GetWindowPosition(&left, &top, &width, &height);
        std::this_thread::sleep_for(1ms);
      }
      graph->control->Stop();
      done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    client.join();
    ASSERT_TRUE(done);
    // The last change wins once the GUI thread has applied everything.
    graph->window->put_Owner(reinterpret_cast<OAHWND>(ownerHandle));
    graph->window->SetWindowPosition(7, 8, 90, 60);
    Pump(50);
    ComPtr<IVideoFrameProbe> probe;
    for (auto& f : FiltersOf(graph->builder.Get()))
      if (auto found = f.As<IVideoFrameProbe>(IID_IVideoFrameProbe)) probe = found;
    ASSERT_TRUE(probe && probe->Widget());
    EXPECT_EQ(probe->Widget()->parentWidget(), &owner);
    EXPECT_EQ(probe->Widget()->geometry(), QRect(7, 8, 90, 60));

    probe.Reset();
    // Queue work, then release the whole graph on another thread before the GUI runs it.
    graph->window->SetWindowPosition(1, 2, 30, 40);
    graph->window->put_Visible(OAFALSE);
    std::thread releaser([g = std::move(graph)]() mutable { g.reset(); });
    releaser.join();
    Pump(100);
    EXPECT_TRUE(owner.findChildren<QWidget*>().isEmpty()) << "the video widget outlived its renderer";
  }
  platform::media::SetVideoOwnerResolver({});
  platform::UnregisterWindowTarget(ownerHandle);
  platform::UnregisterWindowTarget(drainHandle);
}

// The resolver is the program's code: it runs without the resolver's lock, so it may wait
// for a thread that sets a resolver.
TEST(VideoRendererThreads, TheOwnerResolverRunsWithoutItsLock) {
  QWidget owner;
  std::atomic<bool> otherThreadGotThrough{false};
  platform::media::SetVideoOwnerResolver([&](HWND) {
    auto other = std::async(std::launch::async, [] { platform::media::SetVideoOwnerResolver({}); });
    otherThreadGotThrough = other.wait_for(2s) == std::future_status::ready;
    other.wait();
    return &owner;
  });
  EXPECT_EQ(platform::media::ResolveVideoOwner(reinterpret_cast<HWND>(0x5678)), &owner);
  EXPECT_TRUE(otherThreadGotThrough);
  platform::media::SetVideoOwnerResolver({});
}

}  // namespace
