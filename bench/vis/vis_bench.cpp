// Single-thread frame times of the effects. Run from a Release build:
//   bench-bin/vis_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "visualizations/host/audio_source.h"
#include "visualizations/host/vis_data_builder.h"
#include "visualizations/quendrix/nebula_renderer.h"
#include "visualizations/zirkalon/zirkalon_effect.h"

namespace {
// Four seconds of the music-like signal at 60 frames per second.
const std::vector<VisData>& MusicBlocks() {
  static const std::vector<VisData> blocks = [] {
    std::vector<VisData> out;
    auto music = vishost::MakeSignal(vishost::SignalKind::Music);
    const vishost::CVisDataBuilder builder;
    float l[512], r[512];
    for (int frame = 0; frame < 240; ++frame) {
      music->Read(frame * 735, 512, l, r);
      out.push_back(builder.Build(l, r));
    }
    return out;
  }();
  return blocks;
}

struct Frame {
  Frame(int w, int h) : pixels(static_cast<std::size_t>(w) * h), target(vis::MakePixelTarget(pixels.data(), w, h, w * 4)) {}
  std::vector<std::uint32_t> pixels;
  vis::PixelTarget target;
};

void Zirkalon(benchmark::State& state) {
  Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  zirkalon::CZirkalonEffect effect;
  const auto& blocks = MusicBlocks();
  std::size_t n = 0;
  for (auto _ : state) {
    effect.RenderFrame(frame.target, blocks[n++ % blocks.size()]);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}

// Frames that rebuild the warp map (the first of a scene) are left out of the timing.
void Quendrix(benchmark::State& state) {
  Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::uint32_t now = 0;
  quendrix::CNebulaRenderer renderer(quendrix::NebulaServices{[&now] { return now; }, 7});
  renderer.CreateSurfaces();
  const auto& blocks = MusicBlocks();
  std::size_t n = 0;
  for (auto _ : state) {
    now += 16;
    const VisData& data = blocks[n++ % blocks.size()];
    renderer.Update(data);
    const bool rebuild = !renderer.WarpMap().Exists();
    const auto start = std::chrono::steady_clock::now();
    renderer.Draw(frame.target, data);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(rebuild ? 0.0 : seconds);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}

void QuendrixSceneChange(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  quendrix::CNebulaRandom random(3);
  quendrix::CWarpMap map;
  map.SetType(static_cast<quendrix::WarpType>(state.range(2)));
  for (auto _ : state) {
    map.Drop();
    benchmark::DoNotOptimize(map.Build(w, h, random));
  }
}

BENCHMARK(Zirkalon)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(Quendrix)->Args({1280, 720})->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(QuendrixSceneChange)
    ->Args({1280, 720, 1})->Args({1280, 720, 2})->Args({1280, 720, 4})->Args({1280, 720, 6})
    ->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
