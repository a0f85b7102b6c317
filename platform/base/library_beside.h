// Libraries loaded on first use lie beside the library that loads them, in the build tree and
// when installed. A bare name would depend on who calls dlopen (a sanitizer's interceptor has
// no search path of ours), so the folder of the library holding `anchor` is tried first.
#pragma once

namespace platform {

// dlopen of `file` in the folder of the library (or program) that holds `anchor`, then of the
// bare name. Null when neither loads (dlerror() tells why).
void* OpenLibraryBeside(const void* anchor, const char* file, int flags);

}  // namespace platform
