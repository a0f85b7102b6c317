// Tells ThreadSanitizer about an ordering it cannot see: a hand-over through a library that
// is not built with TSan (Qt's event queue locks with futexes of its own). Calls nothing in
// other builds.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define MORVANE_TSAN_ANNOTATIONS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MORVANE_TSAN_ANNOTATIONS 1
#endif
#endif

#ifdef MORVANE_TSAN_ANNOTATIONS
#include <sanitizer/tsan_interface.h>
// The runtime has them; GCC 12's header does not declare them.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace platform {

// The thread that hands `token` over calls HandedOver before the hand-over; the thread that
// receives it calls TakenOver first: what the first did before is then ordered before what
// the second does after.
inline void HandedOver([[maybe_unused]] const void* token) {
#ifdef MORVANE_TSAN_ANNOTATIONS
  __tsan_release(const_cast<void*>(token));
#endif
}

inline void TakenOver([[maybe_unused]] const void* token) {
#ifdef MORVANE_TSAN_ANNOTATIONS
  __tsan_acquire(const_cast<void*>(token));
#endif
}

// While it lives, TSan ignores this thread's reads and writes (not its locking): around one call
// into a library that is not built with TSan and that, inside the call, frees or clears what
// its own threads made, ordered by the library's atomics, which TSan cannot see (FFmpeg's
// flush and close wait for its decoder threads, then drop their frames). Only for calls that
// run none of our code but what the library's callbacks hand back to us.
class LibraryOwnWork {
 public:
  LibraryOwnWork() {
#ifdef MORVANE_TSAN_ANNOTATIONS
    __tsan_ignore_thread_begin();
#endif
  }
  ~LibraryOwnWork() {
#ifdef MORVANE_TSAN_ANNOTATIONS
    __tsan_ignore_thread_end();
#endif
  }
  LibraryOwnWork(const LibraryOwnWork&) = delete;
  LibraryOwnWork& operator=(const LibraryOwnWork&) = delete;
};

}  // namespace platform
