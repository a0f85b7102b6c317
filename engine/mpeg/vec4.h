// Four floats as a GCC vector (SSE on x86, NEON elsewhere) for the decoder's plain C++ loops;
// lanes never mix, so the results equal the one-by-one loops'.
#pragma once

#include <cstring>

namespace vplayer::mpeg {

using V4 = float __attribute__((vector_size(16)));

inline V4 Load4(const float* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store4(float* p, V4 v) { std::memcpy(p, &v, sizeof v); }
inline V4 Reversed(V4 v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }

}  // namespace vplayer::mpeg
