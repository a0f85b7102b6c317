/*
 * TimeEngineSeeks picks the player class for the medium and runs Seeks with it: the player opens
 * and plays the address (a DVD from its title's first chapter), the graph's video renderer is
 * found through its frame probe, the opening picture is awaited and the player paused. After the
 * settle time each target is seeked in turn and timed from SetPosition to the next presented
 * picture. Any failed step prints why and returns an empty result.
 */
#include "engine_seeks.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <type_traits>

#include "engine/interface/player_types.h"
#include "engine/sources/dshow/dshow_player.h"
#include "engine/sources/dvd/dvd_player.h"
#include "engine/sources/vcd/vcd_player.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/render/video_renderer.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Prints to stderr and returns the empty result callers take as failure.
std::vector<double> Failed(const char* why) {
  std::fprintf(stderr, "our seeks: %s\n", why);
  return {};
}

// The player with its graph's video renderer in reach (the benchmark's only addition).
template <class Player>
class Probed final : public Player {
 public:
  // The first filter in the graph exposing the probe interface; empty when no graph is built or
  // none does.
  ComPtr<IVideoFrameProbe> Probe() {
    if (!this->graph_) return {};
    for (auto& f : FiltersOf(this->graph_.Get()))
      if (auto found = f.template As<IVideoFrameProbe>(IID_IVideoFrameProbe)) return found;
    return {};
  }
  ComPtr<IMediaControl> Control() { return this->control_; }
};

template <class Player>
std::vector<double> Seeks(const std::string& address, const std::vector<double>& targets, int settleMs) {
  ComPtr<Probed<Player>> player(new Probed<Player>());
  if (player->Open(address.c_str()) != kPlayerOk || player->Play(0) != kPlayerOk) return Failed("cannot open and play");
  // A disc's title, from its start (not its menus).
  if constexpr (std::is_same_v<Player, CDvdPlayer>) {
    if (player->PlayChapter(0, 1, 1) != kPlayerOk) return Failed("cannot play the title");
  }
  ComPtr<IVideoFrameProbe> probe = player->Probe();
  if (!probe) return Failed("no video renderer");
  // The opening picture, then paused on it.
  if (!probe->WaitForPresented(0, 20'000)) return Failed("no opening picture");
  if (player->Pause(0) != kPlayerOk) return Failed("cannot pause");
  FILTER_STATE state;
  // (A renderer that had nothing queued when paused may stay in between; the picture is there.)
  if (FAILED(player->Control()->GetState(10'000, &state)) || state != State_Paused) return Failed("not paused");
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  std::vector<double> latencies;
  for (double target : targets) {
    // Count taken before the seek, so only a picture presented after it ends the wait.
    const LONG before = probe->PresentedCount();
    const auto t0 = Clock::now();
    // Seconds to rounded milliseconds: 12.3456 s becomes 12346.
    if (player->SetPosition(0, static_cast<int>(target * 1000 + 0.5)) != kPlayerOk) return Failed("cannot seek");
    if (!probe->WaitForPresented(before, 10'000)) return Failed("no picture after a seek");
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  player->Close(0);
  return latencies;
}

}  // namespace

std::vector<double> TimeEngineSeeks(EnginePlayer player, const std::string& address, const std::vector<double>& targets,
                                    int settleMs) {
  switch (player) {
    case EnginePlayer::File: return Seeks<CDShowPlayer>(address, targets, settleMs);
    case EnginePlayer::VideoCd: return Seeks<CVcdPlayer>(address, targets, settleMs);
    case EnginePlayer::Dvd: return Seeks<CDvdPlayer>(address, targets, settleMs);
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

}  // namespace bench
