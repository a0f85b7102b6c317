// A host-side 32-bit frame for tests: top-down or bottom-up, with a guard pattern so that
// writes outside the frame show up.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "visualizations/common/pixel_target.h"

namespace vis::testing {
class FrameBuffer {
 public:
  FrameBuffer(int width, int height, bool bottomUp = false, std::uint32_t fill = 0)
      : width_(width), height_(height), bottomUp_(bottomUp),
        memory_(static_cast<std::size_t>(width) * height + 2 * kGuard, kGuardValue) {
    for (std::size_t i = 0; i < Count(); ++i) memory_[kGuard + i] = fill;
  }

  // What a host passes to Render.
  std::uint32_t* Pointer() { return memory_.data() + kGuard; }
  int Pitch() const { return bottomUp_ ? -width_ * 4 : width_ * 4; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelTarget Target() { return MakePixelTarget(Pointer(), width_, height_, Pitch()); }

  // Pixel (x, y) counted from the top row, as 0x00RRGGBB (unused byte dropped).
  std::uint32_t At(int x, int y) const { return Raw(x, y) & 0x00FFFFFF; }
  std::uint32_t Raw(int x, int y) const { return memory_[kGuard + Index(x, y)]; }
  void Set(int x, int y, std::uint32_t value) { memory_[kGuard + Index(x, y)] = value; }
  int Blue(int x, int y) const { return At(x, y) & 0xFF; }
  int Green(int x, int y) const { return (At(x, y) >> 8) & 0xFF; }
  int Red(int x, int y) const { return (At(x, y) >> 16) & 0xFF; }

  // The picture top row first, whatever the memory order.
  std::vector<std::uint32_t> TopDown() const {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out.push_back(At(x, y));
    return out;
  }
  bool GuardsIntact() const {
    for (std::size_t i = 0; i < kGuard; ++i)
      if (memory_[i] != kGuardValue || memory_[kGuard + Count() + i] != kGuardValue) return false;
    return true;
  }
  std::size_t LitPixels() const {
    std::size_t n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += At(x, y) != 0;
    return n;
  }

 private:
  static constexpr std::size_t kGuard = 64;
  static constexpr std::uint32_t kGuardValue = 0xA5C3E1F7;
  std::size_t Count() const { return static_cast<std::size_t>(width_) * height_; }
  std::size_t Index(int x, int y) const {
    const int row = bottomUp_ ? height_ - 1 - y : y;
    return static_cast<std::size_t>(row) * width_ + x;
  }

  int width_;
  int height_;
  bool bottomUp_;
  std::vector<std::uint32_t> memory_;
};
}  // namespace vis::testing
