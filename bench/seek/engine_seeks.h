// Our side of the seek matrix, run as a child process of its own: the engine's player for the
// medium (the file player, the Video CD player on a virtual drive, the DVD player on a virtual
// drive) opens it, plays and pauses, and exact seeks while paused are timed from SetPosition
// to the new picture being presented.
#pragma once

#include <string>
#include <vector>

namespace bench {

enum class EnginePlayer { File, VideoCd, Dvd };

// Milliseconds per target (seconds), the first `settleMs` after the opening picture; empty
// when the medium could not be opened or a picture did not come.
std::vector<double> TimeEngineSeeks(EnginePlayer player, const std::string& address, const std::vector<double>& targets,
                                    int settleMs);

}  // namespace bench
