// Millisecond tick counts on a monotonic clock that tests can replace.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/win_types.h"

namespace platform {
// Milliseconds since an arbitrary start, never going back.
using TickSource = std::function<std::uint64_t()>;

// Replaces the process's tick source (tests); an empty function restores the real clock.
void SetTickSource(TickSource source);
std::uint64_t MonotonicMilliseconds();
}  // namespace platform

// Wraps like the Win32 functions (32 bits).
DWORD timeGetTime();
DWORD GetTickCount();
