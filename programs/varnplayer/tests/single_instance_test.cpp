/*
 * Tests MeetRunningInstance, the step a second start takes when a window with the given caption
 * may already be running. The OS calls are replaced by lambdas in InstanceCalls: find fails for a
 * scripted number of rounds, probe gives the scripted answer with its timeout, and handing over,
 * raising and ending the peer are logged. Sleeps are summed rather than done, so a test that waits
 * seconds runs at once, and the total is added as the last log line. HandOverTextOf is checked
 * apart for where the handed text stops.
 */
#include "programs/varnplayer/ui/SingleInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace varnplayer;
using platform::ui::InstancePeer;

struct Script {
  // Each call of find counts one round, so 3 means the fourth call finds the window.
  int roundsMissing;  // rounds before the window is found; -1: never
  bool answers;
  bool terminates;
};

struct Meeting {
  SecondStart result;
  std::vector<std::string> calls;
};

Meeting Meet(const Script& script, const std::string& text) {
  Meeting run{};
  int round = 0;
  // Summed instead of slept, and logged once at the end, so "slept" is always the last entry.
  int sleptMs = 0;
  InstanceCalls calls;
  calls.find = [&](const std::string& caption) -> std::optional<InstancePeer> {
    EXPECT_EQ(caption, "MorvaneLumora III");
    // roundsMissing -1 never finds the window.
    if (script.roundsMissing < 0 || round++ < script.roundsMissing) return std::nullopt;
    return InstancePeer{4242, 1000, "socket"};
  };
  calls.probe = [&](const InstancePeer&, int timeoutMs) {
    run.calls.push_back("probe " + std::to_string(timeoutMs));
    return script.answers;
  };
  calls.handOver = [&](const InstancePeer&, const std::string& handed) {
    run.calls.push_back("hand over " + handed);
    return true;
  };
  calls.raise = [&](const InstancePeer&) {
    run.calls.push_back("raise");
    return true;
  };
  calls.terminate = [&](const InstancePeer& peer) {
    run.calls.push_back("terminate " + std::to_string(peer.pid));
    return script.terminates;
  };
  calls.sleep = [&](int ms) { sleptMs += ms; };
  // The same caption is passed that find checks for.
  run.result = MeetRunningInstance("MorvaneLumora III", text, calls);
  if (sleptMs > 0) run.calls.push_back("slept " + std::to_string(sleptMs));
  return run;
}

TEST(SingleInstance, SecondStartMeetsTheRunningInstance) {
  const struct {
    Script script;
    std::string text;
    SecondStart result;
    std::vector<std::string> calls;
  } cases[] = {
      {{0, true, false}, "\"/m/clip.mpg\"", SecondStart::HandedOver, {"probe 2000", "hand over \"/m/clip.mpg\"", "raise"}},
      {{0, true, false}, "", SecondStart::HandedOver, {"probe 2000", "raise"}},  // nothing to hand over: only raised
      {{3, true, false}, "x", SecondStart::HandedOver, {"probe 2000", "hand over x", "raise", "slept 300"}},
      {{0, false, true}, "x", SecondStart::RunAsFirst, {"probe 2000", "terminate 4242"}},  // stopped: ended
      {{0, false, false}, "x", SecondStart::CannotEnd, {"probe 2000", "terminate 4242"}},
      {{-1, true, false}, "x", SecondStart::RunAsFirst, {"slept 10000"}},  // still starting after 100 rounds
  };
  for (const auto& c : cases) {
    const Meeting run = Meet(c.script, c.text);
    EXPECT_EQ(run.result, c.result) << c.script.roundsMissing << c.script.answers << c.text;
    EXPECT_EQ(run.calls, c.calls) << c.script.roundsMissing << c.script.answers << c.text;
  }
}

TEST(SingleInstance, HandOverTextStopsAtTheBlockEnd) {
  // The text ends at the first NUL, even though the block is 10 bytes long.
  EXPECT_EQ(HandOverTextOf("\"a b\"\0junk", 10), "\"a b\"");
  const char unterminated[3] = {'a', 'b', 'c'};
  EXPECT_EQ(HandOverTextOf(unterminated, 2), "ab");  // never reads past the block
  // A null block gives an empty text.
  EXPECT_EQ(HandOverTextOf(nullptr, 5), "");
}

}  // namespace
