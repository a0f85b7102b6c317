/*
 * Maps the seven framework priorities to Linux nice values, from 19 (idle) to -15 (time-critical),
 * and has the platform layer apply one to a thread.
 */
#include "ripper/core/thread_priority.h"

#include "platform/base/thread_priority.h"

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
  // A value outside the enumerators runs at normal priority.
  return 0;
}

bool ApplyThreadPriority(pid_t threadId, TThreadPriority priority) {
  return platform::SetThreadNice(threadId, NiceValueOf(priority));
}

}  // namespace ripper
