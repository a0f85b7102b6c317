// Plays a 1280 x 720, 25 fps MPEG-4 Part 2 clip through the filter graph (null sound output,
// offscreen video window) and compares its CPU time with the reference command-line decoder
// decoding the same file single-threaded; then measures how long SetPositions takes to show
// the picture at the new position while paused.
//
//   bench_media_playback [work-folder] [seconds] [nowindow] [paced]
//
// "paced" also measures the reference decoder reading the file at its own speed (-re), the
// cost of decoding in real time rather than as fast as possible.
#include <QApplication>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"
#include "platform/media/render/video_renderer.h"

extern char** environ;

namespace {

double Seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; }

double CpuOf(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Runs argv (no shell) and waits; false when it could not run or failed.
bool Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename T>
ComPtr<T> Find(IGraphBuilder* graph, REFIID iid) {
  for (auto& f : FiltersOf(graph))
    if (auto found = f.As<T>(iid)) return found;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("MORVANE_AUDIO", "null", 0);
  // "nowindow" measures the pipeline without a video window.
  bool window = true, paced = false;
  for (int i = 3; i < argc; ++i) {
    window = window && std::string(argv[i]) != "nowindow";
    paced = paced || std::string(argv[i]) == "paced";
  }
  std::unique_ptr<QApplication> app = window ? std::make_unique<QApplication>(argc, argv) : nullptr;
  const std::filesystem::path work = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "morvane-bench";
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
  std::filesystem::create_directories(work);
  const std::string clip = (work / ("clip720-" + std::to_string(seconds) + ".avi")).string();
  if (!std::filesystem::exists(clip)) {
    std::printf("making %s\n", clip.c_str());
    if (!Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
              "testsrc2=size=1280x720:rate=25:duration=" + std::to_string(seconds), "-f", "lavfi", "-i",
              "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds), "-c:v", "mpeg4", "-q:v", "4",
              "-c:a", "pcm_s16le", clip})) {
      std::fprintf(stderr, "cannot make the clip (is ffmpeg installed?)\n");
      return 1;
    }
  }

  // The reference: decode everything, single-threaded; the median of three runs, because a
  // single run's CPU time varies by a fifth on a shared machine.
  std::vector<double> references;
  for (int run = 0; run < 3; ++run) {
    const double childBefore = CpuOf(RUSAGE_CHILDREN);
    if (!Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-threads", "1", "-i", clip, "-f", "null",
              "-"})) {
      std::fprintf(stderr, "reference decoder failed\n");
      return 1;
    }
    references.push_back(CpuOf(RUSAGE_CHILDREN) - childBefore);
  }
  std::sort(references.begin(), references.end());
  const double reference = references[1];
  double pacedReference = 0;
  if (paced) {
    const double before = CpuOf(RUSAGE_CHILDREN);
    if (!Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-re", "-threads", "1", "-i", clip, "-f",
              "null", "-"})) {
      std::fprintf(stderr, "paced reference decoder failed\n");
      return 1;
    }
    pacedReference = CpuOf(RUSAGE_CHILDREN) - before;
  }

  // Our playback, in real time.
  double playback = 0;
  double painting = 0;  // this thread: the window's event loop
  long presented = 0;
  {
    ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
    if (FAILED(graph->RenderFile(clip.c_str(), nullptr))) {
      std::fprintf(stderr, "cannot render %s\n", clip.c_str());
      return 1;
    }
    auto control = graph.As<IMediaControl>(IID_IMediaControl);
    auto events = graph.As<IMediaEventEx>(IID_IMediaEventEx);
    auto probe = Find<IVideoFrameProbe>(graph.Get(), IID_IVideoFrameProbe);
    const double before = CpuOf(RUSAGE_SELF);
    const double paintBefore = CpuOf(RUSAGE_THREAD);
    control->Run();
    // Like a player, the window's thread runs its event loop and is woken only by events.
    std::thread waiter([&] {
      LONG code = 0;
      events->WaitForCompletion(INFINITE, &code);
      if (app) QMetaObject::invokeMethod(app.get(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    if (app) app->exec();
    waiter.join();
    control->Stop();
    playback = CpuOf(RUSAGE_SELF) - before;
    painting = CpuOf(RUSAGE_THREAD) - paintBefore;
    presented = probe ? probe->PresentedCount() : 0;
  }

  // Seek latency while paused: from SetPositions to the new picture.
  std::vector<double> latencies;
  {
    ComPtr<IGraphBuilder> graph = platform::media::CreateFilterGraph();
    graph->RenderFile(clip.c_str(), nullptr);
    auto control = graph.As<IMediaControl>(IID_IMediaControl);
    auto seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking);
    auto probe = Find<IVideoFrameProbe>(graph.Get(), IID_IVideoFrameProbe);
    control->Pause();
    FILTER_STATE state;
    control->GetState(5000, &state);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, seconds * 1000 - 1000);
    for (int i = 0; i < 25; ++i) {
      LONGLONG target = static_cast<LONGLONG>(pick(random)) * 10000;
      const LONG before = probe->PresentedCount();
      const auto t0 = std::chrono::steady_clock::now();
      seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
      while (probe->PresentedCount() == before &&
             std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      if (app) QCoreApplication::processEvents();
    }
    control->Stop();
  }
  std::sort(latencies.begin(), latencies.end());
  const double median = latencies[latencies.size() / 2];

  std::printf("clip: %s (%d s, 1280x720, 25 fps, MPEG-4 Part 2 + PCM)\n", clip.c_str(), seconds);
  std::printf("reference decoder CPU: %.2f s (median of %.2f, %.2f, %.2f)\n", reference, references[0], references[1],
              references[2]);
  if (paced) std::printf("  same, paced in real time: %.2f s\n", pacedReference);
  std::printf("graph playback CPU:    %.2f s (%ld pictures shown) = %.2fx the reference (limit 1.5x)\n", playback,
              presented, playback / reference);
  std::printf("  of which the window's thread (painting): %.2f s\n", painting);
  if (paced) std::printf("  = %.2fx the paced reference\n", playback / pacedReference);
  std::printf("seek to new picture:   median %.1f ms, max %.1f ms over %zu seeks (limit 150 ms median)\n", median,
              latencies.back(), latencies.size());
  return playback <= 1.5 * reference && median < 150.0 ? 0 : 2;
}
