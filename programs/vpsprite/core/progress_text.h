// The texts of the progress dialog and the source pages' times.
#pragma once

#include <cstdint>
#include <string>

// Progress 0..10000 as "45.67 %".
std::string FormatProgressPercent(int progress);
// Milliseconds as "hh:mm:ss".
std::string FormatElapsed(std::uint64_t ms);
// The remaining time after `elapsedMs` at `progress` of 10000; empty at 1 % or less.
std::string FormatRemaining(int progress, std::uint64_t elapsedMs);
// Milliseconds as "hh : mm : ss" (the single-file page's times).
std::string FormatPageTime(std::uint32_t ms);
