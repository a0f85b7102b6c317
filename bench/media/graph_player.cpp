/*
 * Drives filter graphs for the benchmarks; each function builds its own graph from the file with
 * RenderFile. PlayThroughGraph plays to completion, under a Qt event loop when a window is wanted.
 * DurationSeconds reads the length. TimeGraphSeeks times each absolute seek until a new picture is
 * presented, found through a filter exposing IVideoFrameProbe.
 */
#include "graph_player.h"

#include <QApplication>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/render/video_renderer.h"

namespace bench {
namespace {

// Returns the first filter in the graph exposing the probe interface, or an empty pointer when
// none does.
ComPtr<IVideoFrameProbe> FindProbe(IGraphBuilder* graph) {
  for (auto& f : FiltersOf(graph))
    if (auto found = f.As<IVideoFrameProbe>(IID_IVideoFrameProbe)) return found;
  return {};
}

}  // namespace

int PlayThroughGraph(int argc, char** argv, const std::string& file, bool window) {
  std::unique_ptr<QApplication> app = window ? std::make_unique<QApplication>(argc, argv) : nullptr;
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  if (FAILED(graph->RenderFile(file.c_str(), nullptr))) return 1;
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  auto events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
  if (FAILED(control->Run())) return 1;
  // Like a player, the window's thread runs its event loop and is woken only by events.
  LONG code = 0;
  // Completion is awaited on another thread, which queues quit to the GUI thread so exec()
  // returns; without a window no loop runs and join simply waits.
  std::thread waiter([&] {
    events->WaitForCompletion(INFINITE, &code);
    if (app) QMetaObject::invokeMethod(app.get(), &QCoreApplication::quit, Qt::QueuedConnection);
  });
  if (app) app->exec();
  waiter.join();
  control->Stop();
  // Only EC_COMPLETE counts as success; any other completion code gives 1.
  return code == EC_COMPLETE ? 0 : 1;
}

double DurationSeconds(const std::string& file) {
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  if (FAILED(graph->RenderFile(file.c_str(), nullptr))) return 0;
  auto seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking);
  LONGLONG duration = 0;
  if (!seeking || FAILED(seeking->GetDuration(&duration))) return 0;
  // Duration is in 100 ns units: 600000000 gives 60 s.
  return static_cast<double>(duration) / 1e7;
}

std::vector<double> TimeGraphSeeks(const std::string& file, const std::vector<double>& targets, int settleMs) {
  ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
  if (FAILED(graph->RenderFile(file.c_str(), nullptr))) return {};
  auto control = graph.As<IMediaControl>(IID_IMediaControl);
  auto seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking);
  auto probe = FindProbe(graph.Get());
  if (!probe) return {};
  // Pausing cues the graph; GetState waits up to 5 s for the transition, and settleMs lets
  // start-up work finish before the first timing.
  control->Pause();
  FILTER_STATE state;
  control->GetState(5000, &state);
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  std::vector<double> latencies;
  for (double target : targets) {
    // Seconds to 100 ns units: 12.5 s gives 125000000.
    LONGLONG position = static_cast<LONGLONG>(target * 1e7);
    // The count is taken before the seek, so WaitForPresented waits for a picture presented after
    // it; a 10 s timeout discards all latencies.
    const LONG before = probe->PresentedCount();
    const auto t0 = std::chrono::steady_clock::now();
    seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    // Woken by the picture, like the reference's measurement by its event (no polling).
    if (!probe->WaitForPresented(before, 10000)) return {};
    latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  control->Stop();
  return latencies;
}

}  // namespace bench
