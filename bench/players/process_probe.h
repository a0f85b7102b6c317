// What a running process has cost so far, read from /proc the same way for every program.
#pragma once

#include <sys/types.h>

namespace bench {

// User + system CPU seconds of the whole process (all its threads), 0 when it is gone.
double ProcessCpuSeconds(pid_t pid);
// Largest resident set of the process so far (VmHWM), KiB; 0 when it is gone.
long ProcessPeakKiB(pid_t pid);
// Context switches (voluntary and not) summed over all threads alive now: one per wake-up.
long long ProcessWakeUps(pid_t pid);

}  // namespace bench
