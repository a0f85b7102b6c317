// A host's 32-bit pixel buffer (bytes blue, green, red, unused), addressed from its top
// row whatever its order in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vis {
struct PixelTarget {
  std::uint8_t* top = nullptr;  // first byte of the top row
  std::ptrdiff_t pitch = 0;     // bytes from one row to the next one down (negative: bottom-up)
  int width = 0;
  int height = 0;

  bool Empty() const { return top == nullptr || width <= 0 || height <= 0; }
  std::uint8_t* Row(int y) const { return top + pitch * y; }
  std::uint8_t* Pixel(int x, int y) const { return Row(y) + std::ptrdiff_t{x} * 4; }
};

// The host passes the lowest address; with a negative pitch that is the bottom row and
// the top row starts at pointer + |pitch * height| + pitch.
inline PixelTarget MakePixelTarget(void* pixels, int width, int height, int pitch) {
  PixelTarget t;
  if (pixels == nullptr || width <= 0 || height == 0) return t;
  const int rows = height < 0 ? -height : height;
  auto* base = static_cast<std::uint8_t*>(pixels);
  t.pitch = pitch;
  t.top = pitch >= 0 ? base : base + (-std::ptrdiff_t{pitch} * rows) + pitch;
  t.width = width;
  t.height = rows;
  return t;
}

// Clears every pixel of the target (all four bytes).
void ClearTarget(const PixelTarget& target);
}  // namespace vis
