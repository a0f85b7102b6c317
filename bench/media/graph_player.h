// Our side of the benchmark, run in a child process of its own so that its CPU time and peak
// memory are measured like the reference player's.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Plays the file through the filter graph to its end (null sound; with or without a video
// window on $DISPLAY); the process exit code.
int PlayThroughGraph(int argc, char** argv, const std::string& file, bool window);

// Exact seeks while paused, each timed from SetPositions to the new picture, the first
// `settleMs` after the opening picture; milliseconds per target, empty on failure.
std::vector<double> TimeGraphSeeks(const std::string& file, const std::vector<double>& targets, int settleMs = 0);

// The file's length in seconds through the filter graph; 0 when it cannot be rendered.
double DurationSeconds(const std::string& file);

}  // namespace bench
