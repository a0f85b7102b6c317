#include "engine/audio/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine::audio {

bool RaiseCurrentThreadPriority() {
  // A per-thread nice value: the closest unprivileged-safe match for a time-critical thread.
  constexpr int kNice = -10;
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  return ::setpriority(PRIO_PROCESS, tid, kNice) == 0;
}

}  // namespace engine::audio
