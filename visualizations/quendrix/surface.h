// A named 32-bit pixel surface: either its own top-down pixels or the host's buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "visualizations/common/pixel_target.h"

namespace quendrix {
class CSurface {
 public:
  enum class Kind { Own = 0, External = 1 };
  static constexpr int kMinSide = 4;
  static constexpr int kMaxSide = 65000;

  CSurface(std::string name, Kind kind) : name_(std::move(name)), kind_(kind) {}

  // Own surfaces: (re)creates black pixels, sides raised to at least 4. Fails (not ready)
  // above 65000 or without memory. External surfaces only note the size.
  bool Create(int width, int height);
  // External surfaces: takes the host's buffer for this frame.
  void Attach(const vis::PixelTarget& target);
  // Black pixels for own surfaces; external surfaces are left alone.
  void Clear();

  bool Ready() const { return ready_; }
  const std::string& Name() const { return name_; }
  int Width() const { return target_.width; }
  int Height() const { return target_.height; }
  // The size the surface was last asked for (before any raising to the minimum).
  int RequestedWidth() const { return requestedWidth_; }
  int RequestedHeight() const { return requestedHeight_; }
  const vis::PixelTarget& Target() const { return target_; }

 private:
  std::string name_;
  Kind kind_;
  bool ready_ = false;
  int requestedWidth_ = 0;
  int requestedHeight_ = 0;
  std::unique_ptr<std::uint32_t[]> own_;
  vis::PixelTarget target_;
};
}  // namespace quendrix
