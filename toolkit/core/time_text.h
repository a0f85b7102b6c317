// Durations as "hh:mm:ss" texts.
#pragma once

#include <string>

#include "platform/base/win_types.h"

// Hours are kept in 8 bits (256 hours read 00). Writes at most 9 characters and a terminator
// into `buffer` (at least 10 bytes); returns the length.
int FormatSeconds(DWORD milliseconds, char* buffer);
std::string FormatSeconds(DWORD milliseconds);
