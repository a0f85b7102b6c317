// Known false reports of GCC 12 at -O3, silenced only around the code that meets them.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
// An overlapping copy found inside libstdc++'s std::string, for `"literal" + std::string&&`
// and for assigning a one-character literal: GCC bugs 105651 and 105329 (GCC 12.2, mended
// in later releases).
#define MORVANE_STRING_RESTRICT_FALSE_REPORT_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define MORVANE_STRING_RESTRICT_FALSE_REPORT_END _Pragma("GCC diagnostic pop")
#else
#define MORVANE_STRING_RESTRICT_FALSE_REPORT_BEGIN
#define MORVANE_STRING_RESTRICT_FALSE_REPORT_END
#endif
