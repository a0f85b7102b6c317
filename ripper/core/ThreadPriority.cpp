/*
 * Maps the ripper's thread priority levels to nice values and applies one to a single thread
 * through setpriority.
 */
#include "ripper/core/ThreadPriority.h"

#include <sys/resource.h>

namespace ripper {

int NiceValueOf(TThreadPriority priority) {
  switch (priority) {
    case TThreadPriority::tpIdle: return 19;
    case TThreadPriority::tpLowest: return 10;
    case TThreadPriority::tpLower: return 5;
    case TThreadPriority::tpNormal: return 0;
    case TThreadPriority::tpHigher: return -5;
    case TThreadPriority::tpHighest: return -10;
    case TThreadPriority::tpTimeCritical: return -15;
  }
  return 0;
}

bool ApplyThreadPriority(pid_t threadId, TThreadPriority priority) {
  // Fails for ids of 0 or less and whenever setpriority refuses, for example a raise without
  // privilege.
  return threadId > 0 && setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), NiceValueOf(priority)) == 0;
}

}  // namespace ripper
