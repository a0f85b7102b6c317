// Exact seeks of the reference player while paused, timed from the command to the moment it
// reports the picture at the target ready ("playback-restart"), over its JSON IPC socket.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Milliseconds per target (seconds into the medium), the first `settleMs` after the opening
// picture; empty when the player could not be driven. `medium`: the player's last arguments
// (a file, or "dvd://" and "--dvd-device=..."). `landed`, when given: the position the player
// reports after each seek (its "time-pos", asked after the timing), seconds.
std::vector<double> TimeMpvSeeks(const std::vector<std::string>& medium, const std::vector<double>& targets,
                                 const std::string& socketPath, int settleMs = 0,
                                 std::vector<double>* landed = nullptr);

}  // namespace bench
