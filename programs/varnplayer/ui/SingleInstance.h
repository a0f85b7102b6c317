// A second start of the player meets the running one: it hands over its command line and
// brings that one to the front, or ends it when it does not answer.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/instance_registry.h"

namespace varnplayer {

// The calls the meeting makes; the platform's instance registry unless a test replaces them.
struct InstanceCalls {
  std::function<std::optional<platform::ui::InstancePeer>(const std::string& caption)> find;
  std::function<bool(const platform::ui::InstancePeer&, int timeoutMs)> probe;
  std::function<bool(const platform::ui::InstancePeer&, const std::string& text)> handOver;
  std::function<bool(const platform::ui::InstancePeer&)> raise;
  std::function<bool(const platform::ui::InstancePeer&)> terminate;
  std::function<void(int ms)> sleep;
};
InstanceCalls PlatformInstanceCalls();

enum class SecondStart {
  RunAsFirst,  // no answering window was found in time, or the one found was ended
  HandedOver,  // the running instance has the command line and is in front: end here
  CannotEnd,   // a window that does not answer could not be ended
};

inline constexpr int kFindRounds = 100;
inline constexpr int kFindIntervalMs = 100;
inline constexpr int kProbeTimeoutMs = 2000;

// Looks for the window with `caption` up to kFindRounds times; the one found is probed.
// An answer gets the hand-over text (when not empty) and is raised; silence ends it.
SecondStart MeetRunningInstance(const std::string& caption, const std::string& handOverText,
                                const InstanceCalls& calls);

// The text of a hand-over block: its bytes up to the first NUL (the block need not hold one).
std::string HandOverTextOf(const void* data, unsigned long size);

}  // namespace varnplayer
