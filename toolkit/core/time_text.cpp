/*
 * Formats a millisecond count as "hh:mm:ss"; the string overload formats into a stack buffer and
 * returns a copy.
 */
#include "toolkit/core/time_text.h"

#include <cstdio>

int FormatSeconds(DWORD milliseconds, char* buffer) {
  const DWORD seconds = milliseconds / 1000;
  // Hours come straight from the milliseconds and wrap at 256, so they never exceed three digits.
  const unsigned hours = (milliseconds / 3600000u) % 256u;
  const unsigned minutes = (seconds % 3600u) / 60u;
  // "255:59:59" is 9 characters, so 10 bytes always hold the text and its terminator.
  return std::snprintf(buffer, 10, "%2.2u:%2.2u:%2.2u", hours, minutes, static_cast<unsigned>(seconds % 60u));
}

std::string FormatSeconds(DWORD milliseconds) {
  char buffer[16];
  FormatSeconds(milliseconds, buffer);
  return buffer;
}
