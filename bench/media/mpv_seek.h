// Exact seeks of the reference player while paused, timed from the command to the moment it
// reports the picture at the target ready ("playback-restart"), over its JSON IPC socket.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Milliseconds per target (seconds into the medium), the first `settleMs` after the opening
// picture; empty when the player could not be driven. `medium`: the player's last arguments
// (its options, then a file, or "dvd://" and "--dvd-device=..."). `shotPrefix`, when given:
// after each seek, outside the timing, the picture on show is saved to `shotPrefix`N.png (N
// counting the seeks from 0), to check where the seek landed.
std::vector<double> TimeMpvSeeks(const std::vector<std::string>& medium, const std::vector<double>& targets,
                                 const std::string& socketPath, int settleMs = 0, const std::string& shotPrefix = {});

}  // namespace bench
