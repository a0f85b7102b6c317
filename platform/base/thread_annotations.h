// Lock annotations for clang's -Wthread-safety; empty for other compilers.
#pragma once

#if defined(__clang__)
// Under clang each macro expands to the named attribute, which -Wthread-safety checks. Elsewhere
// the macros expand to nothing, so annotated code still builds unchanged.
#define MORVANE_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define MORVANE_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) MORVANE_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY MORVANE_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) MORVANE_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) MORVANE_THREAD_ATTRIBUTE(pt_guarded_by(x))
// The variadic forms accept one or more capability expressions.
#define REQUIRES(...) MORVANE_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) MORVANE_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) MORVANE_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) MORVANE_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) MORVANE_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
// lock_returned tells the analysis which capability a function's result refers to.
#define RETURN_CAPABILITY(x) MORVANE_THREAD_ATTRIBUTE(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS MORVANE_THREAD_ATTRIBUTE(no_thread_safety_analysis)
