/*
 * Fills the random table from the seeded generator at construction, and fills the trig tables with
 * 2048-step sine and cosine scaled by 128.
 */
#include "visualizations/quendrix/nebula_random.h"

#include <cmath>

namespace quendrix {
CNebulaRandom::CNebulaRandom(std::uint32_t seed) : generator_(seed), table_(kTableSize) {
  for (int& entry : table_) entry = generator_.Next();
}

TrigTables::TrigTables() {
  for (int k = 0; k < 2048; ++k) {
    const double angle = k * 6.283185307179586 / 2048.0;
    sine[k] = static_cast<int>(128.0 * std::sin(angle));
    cosine[k] = static_cast<int>(128.0 * std::cos(angle));
  }
}
}  // namespace quendrix
