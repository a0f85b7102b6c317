// Which sanitizer this build carries: GCC defines __SANITIZE_*__, clang answers __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MORVANE_ASAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVANE_ASAN_BUILD 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define MORVANE_TSAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MORVANE_TSAN_BUILD 1
#endif
#endif
