/*
 * Zeroes a pixel target's visible bytes: one memset when rows are packed top-down, otherwise one
 * per row, so row padding is left as it was.
 */
#include "visualizations/common/pixel_target.h"

#include <cstring>

namespace vis {
void ClearTarget(const PixelTarget& target) {
  if (target.Empty()) return;
  const std::size_t rowBytes = static_cast<std::size_t>(target.width) * 4;
  if (target.pitch == static_cast<std::ptrdiff_t>(rowBytes)) {
    std::memset(target.top, 0, rowBytes * static_cast<std::size_t>(target.height));
    return;
  }
  for (int y = 0; y < target.height; ++y) std::memset(target.Row(y), 0, rowBytes);
}
}  // namespace vis
