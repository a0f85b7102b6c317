// Thread priorities of the form framework, applied to a Linux thread as nice values.
// Lowering always works; raising again needs the right to do so and is otherwise skipped.
#pragma once

#include <sys/types.h>

namespace ripper {

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

int NiceValueOf(TThreadPriority priority);
// Best effort; false when the system refused.
bool ApplyThreadPriority(pid_t threadId, TThreadPriority priority);

}  // namespace ripper
