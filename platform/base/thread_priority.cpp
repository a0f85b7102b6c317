/*
 * Reads the calling thread's kernel id with the gettid system call and sets that one thread's nice
 * value through setpriority, which Linux applies to a single thread when given a thread id.
 */
#include "platform/base/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

pid_t CurrentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

bool SetThreadNice(pid_t threadId, int nice) {
  return threadId > 0 && ::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0;
}

bool RaiseCurrentThreadPriority() { return SetThreadNice(CurrentThreadId(), -10); }

}  // namespace platform
