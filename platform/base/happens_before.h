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

}  // namespace platform
