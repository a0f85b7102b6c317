// Thread priorities as Linux per-thread nice values. Lowering always works; raising needs the
// right to do so and is otherwise refused (the thread stays as it is).
#pragma once

#include <sys/types.h>

namespace platform {

// The kernel's id of the calling thread.
pid_t CurrentThreadId();
// Sets a thread's nice value (-20..19). False when the system refused.
bool SetThreadNice(pid_t threadId, int nice);
// For work that must keep time (sound output, spectrum delivery): nice -10 on the calling
// thread, the closest unprivileged-safe match for a time-critical thread.
bool RaiseCurrentThreadPriority();

}  // namespace platform
