/*
 * Lets a second start of the player deal with the running one through a table of replaceable
 * calls. PlatformInstanceCalls fills the table from the platform's instance registry.
 * MeetRunningInstance searches, probes and then hands over, raises or ends, and HandOverTextOf
 * turns a received block back into text.
 */
#include "programs/varnplayer/ui/SingleInstance.h"

#include <cstring>
#include <thread>

namespace varnplayer {

InstanceCalls PlatformInstanceCalls() {
  using platform::ui::InstancePeer;
  InstanceCalls calls;
  calls.find = platform::ui::FindInstanceWindow;
  calls.probe = platform::ui::ProbeInstance;
  calls.handOver = [](const InstancePeer& peer, const std::string& text) {
    // The text and its terminator, as the receiver expects it.
    return platform::ui::SendCopyData(peer, 0, text + '\0', kProbeTimeoutMs);
  };
  calls.raise = [](const InstancePeer& peer) { return platform::ui::RaiseInstance(peer, kProbeTimeoutMs); };
  calls.terminate = platform::ui::TerminateInstance;
  calls.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  return calls;
}

SecondStart MeetRunningInstance(const std::string& caption, const std::string& handOverText,
                                const InstanceCalls& calls) {
  // With 100 rounds of 100 ms, the search waits about ten seconds for the window to appear before
  // this start runs as the first.
  for (int round = 0; round < kFindRounds; ++round) {
    const std::optional<platform::ui::InstancePeer> peer = calls.find(caption);
    if (!peer) {
      calls.sleep(kFindIntervalMs);
      continue;
    }
    // A window that gives no answer within 2000 ms is ended, and only a successful end lets this
    // start run as first.
    if (!calls.probe(*peer, kProbeTimeoutMs))
      return calls.terminate(*peer) ? SecondStart::RunAsFirst : SecondStart::CannotEnd;
    // The results of handOver and raise are not checked: HandedOver is returned either way.
    if (!handOverText.empty()) calls.handOver(*peer, handOverText);
    calls.raise(*peer);
    return SecondStart::HandedOver;
  }
  return SecondStart::RunAsFirst;
}

std::string HandOverTextOf(const void* data, unsigned long size) {
  if (data == nullptr) return {};
  const char* text = static_cast<const char*>(data);
  const void* end = std::memchr(text, '\0', size);
  // "a.avi\0x" with size 7 gives "a.avi". A block without a NUL gives all size bytes, because
  // memchr reads no further than size.
  return std::string(text, end != nullptr ? static_cast<const char*>(end) - text : size);
}

}  // namespace varnplayer
