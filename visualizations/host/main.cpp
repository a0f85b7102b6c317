// vishost: loads a visualization plug-in, feeds it sound, and writes PNG frames or shows
// them in a window.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "visualizations/host/host_options.h"
#include "visualizations/host/host_session.h"
#include "visualizations/host/plugin_library.h"
#include "visualizations/host/vis_window.h"

namespace {
using namespace vishost;

// The executable's folder comes from the Linux /proc link. When that link cannot be read, the
// working folder is used instead.
std::filesystem::path OwnFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

// The plug-in reads these when its object is made.
void ApplyReproducibility(const HostOptions& o) {
  if (o.seed) setenv("MORVANE_VIS_SEED", std::to_string(*o.seed).c_str(), 1);
  std::optional<unsigned> step = o.frameMs;
  // Without an explicit step, a file run gets one from the frame rate, rounded and at least 1 ms:
  // 60 fps gives round(16.67) = 17. A window run gets none.
  if (!step && !o.window) step = static_cast<unsigned>(std::max(1.0, std::round(1000.0 / o.framesPerSecond)));
  if (step) setenv("MORVANE_VIS_FRAME_MS", std::to_string(*step).c_str(), 1);
}

std::unique_ptr<IAudioSource> OpenAudio(const HostOptions& o, std::string& error) {
  // A sound file takes precedence over the synthetic signal, and only the file path can fail and
  // fill error.
  if (o.soundFile) return OpenSoundFile(*o.soundFile, error);
  return MakeSignal(o.signal);
}

int WriteFrames(CHostSession& session, const HostOptions& o, const std::string& stem) {
  const std::set<int> save(o.saveFrames.begin(), o.saveFrames.end());
  // Rendering goes on to the later of the frame count and the highest frame to save: frames 10
  // with saves {5, 30} renders 30 frames.
  const int last = std::max(o.frames, save.empty() ? 0 : *save.rbegin());
  std::error_code ec;
  // A failure to make the folder is not reported here; it shows up as a write failure for the
  // first saved frame.
  std::filesystem::create_directories(o.outFolder, ec);
  std::vector<double> times;
  for (int frame = 1; frame <= last; ++frame) {
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = session.RenderNext();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (FAILED(hr)) {
      std::fprintf(stderr, "vishost: the plug-in failed frame %d (0x%08X)\n", frame, static_cast<unsigned>(hr));
      return 1;
    }
    // Frames that are not saved are still rendered, since each frame draws into the buffer the
    // frames before it left.
    if (!save.count(frame)) continue;
    char name[256];
    // Names look like stem-320x240-0007.png, with the frame number zero-padded to four digits.
    std::snprintf(name, sizeof name, "%s-%dx%d-%04d.png", stem.c_str(), o.width, o.height, frame);
    const auto file = o.outFolder / name;
    if (!WritePng(file, session.TopDownPixels(), o.width, o.height)) {
      std::fprintf(stderr, "vishost: cannot write %s\n", file.c_str());
      return 1;
    }
    std::printf("%s\n", file.c_str());
  }
  if (o.timing && !times.empty()) {
    std::sort(times.begin(), times.end());
    std::printf("frames %zu, median %.3f ms, worst %.3f ms\n", times.size(), times[times.size() / 2], times.back());
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "vishost: %s\n%s", error.c_str(), HostUsage());
    return 2;
  }
  // This must come before library.Create below, as the object reads the variables when it is made.
  ApplyReproducibility(options);
  const auto path = ResolvePluginPath(options.plugin, OwnFolder());
  CPluginLibrary library;
  if (!library.Load(path)) {
    std::fprintf(stderr, "vishost: %s\n", library.Error().c_str());
    return 1;
  }
  auto audio = OpenAudio(options, error);
  if (!audio) {
    std::fprintf(stderr, "vishost: %s\n", error.c_str());
    return 1;
  }
  ComPtr<IVisualization> object = library.Create();
  if (!object) {
    std::fprintf(stderr, "vishost: %s\n", library.Error().c_str());
    return 1;
  }
  SessionOptions session{options.width, options.height, options.bottomUp, options.framesPerSecond, options.iniFile};
  int result = 0;
  {
    CHostSession host(std::move(object), std::move(audio), session);
    if (FAILED(host.InitResult())) {
      std::fprintf(stderr, "vishost: the plug-in's Init failed (0x%08X)\n", static_cast<unsigned>(host.InitResult()));
      return 1;
    }
    if (options.window) {
      // Qt sees only the program name: its own options (-plugin among them) are not ours.
      int qtArgc = 1;
      QApplication app(qtArgc, argv);
      CVisWindow window(host, options.framesPerSecond);
      window.show();
      result = app.exec();
    } else {
      result = WriteFrames(host, options, path.stem().string());
    }
  }
  return result;
}
