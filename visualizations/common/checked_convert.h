// Conversions from real numbers to integers that C would truncate toward zero, made safe
// for values outside the target range (those saturate; NaN gives the given fallback).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vis {
inline std::int64_t TruncToInt64(double v, std::int64_t nanValue = std::numeric_limits<std::int64_t>::min()) {
  constexpr double kLimit = 9.0e18;
  if (std::isnan(v)) return nanValue;
  if (v >= kLimit) return static_cast<std::int64_t>(kLimit);
  if (v <= -kLimit) return -static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(v);
}

inline int TruncToInt(double v, int nanValue = std::numeric_limits<int>::min()) {
  if (std::isnan(v)) return nanValue;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace vis
