#include "platform/dvd/dvd_types.h"

namespace platform::dvd {

DvdTimeCode TimeCodeFromTicks(std::int64_t ticks, int framesPerSecond) {
  if (ticks < 0) ticks = 0;
  const std::int64_t totalSeconds = ticks / 90000;
  DvdTimeCode t;
  t.hours = static_cast<int>(totalSeconds / 3600);
  t.minutes = static_cast<int>(totalSeconds / 60 % 60);
  t.seconds = static_cast<int>(totalSeconds % 60);
  t.frames = static_cast<int>(ticks % 90000 * framesPerSecond / 90000);
  return t;
}

std::int64_t TicksFromTimeCode(const DvdTimeCode& time, int framesPerSecond) {
  const std::int64_t seconds = std::int64_t{time.hours} * 3600 + time.minutes * 60 + time.seconds;
  return seconds * 90000 + (framesPerSecond > 0 ? std::int64_t{time.frames} * 90000 / framesPerSecond : 0);
}

}  // namespace platform::dvd
