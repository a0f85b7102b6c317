/*
 * Formats progress, counted in hundredths of a percent up to 10000, and millisecond times as clock
 * text.
 */
#include "programs/vpsprite/core/progress_text.h"

#include <cstdio>

namespace {
std::string FormatClock(const char* format, std::uint64_t ms) {
  char text[64];
  // Hours do not wrap, so 90000000 ms gives 25:00:00. Minutes and seconds come from whole seconds.
  std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(ms / 3600000),
                static_cast<unsigned>(ms / 1000 % 3600 / 60), static_cast<unsigned>(ms / 1000 % 60));
  return text;
}
}  // namespace

std::string FormatProgressPercent(int progress) {
  if (progress < 0) progress = 0;
  if (progress > 10000) progress = 10000;
  char text[32];
  // Example: 4567 prints as "45.67 %".
  std::snprintf(text, sizeof text, "%d.%02d %%", progress / 100, progress % 100);
  return text;
}

std::string FormatElapsed(std::uint64_t ms) { return FormatClock("%02llu:%02u:%02u", ms); }

std::string FormatRemaining(int progress, std::uint64_t elapsedMs) {
  // At 100 (1 %) or less no estimate is given, which also avoids dividing by zero.
  if (progress <= 100) return {};
  if (progress > 10000) progress = 10000;
  // Scales the elapsed time by the part left. At 2500 after 60000 ms: 7500 * 60000 / 2500 = 180000
  // ms, shown as 00:03:00.
  return FormatElapsed(static_cast<std::uint64_t>(10000 - progress) * elapsedMs / static_cast<std::uint64_t>(progress));
}

std::string FormatPageTime(std::uint32_t ms) { return FormatClock("%02llu : %02u : %02u", ms); }
