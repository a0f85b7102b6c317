/*
 * Own surfaces allocate their pixels in Create and wrap them in a target. External surfaces are
 * only marked ready in Create and receive the host's buffer through Attach.
 */
#include "visualizations/quendrix/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quendrix {
bool CSurface::Create(int width, int height) {
  requestedWidth_ = width;
  requestedHeight_ = height;
  if (kind_ == Kind::External) {
    ready_ = true;
    return true;
  }
  own_.reset();
  target_ = {};
  ready_ = false;
  // Any failure leaves no pixels and the surface not ready.
  if (width > kMaxSide || height > kMaxSide) return false;
  const int w = std::max(width, kMinSide), h = std::max(height, kMinSide);
  own_.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(w) * h]);
  if (!own_) return false;
  // Example: a 1x1 request gives 4x4 pixels with a row stride of 16 bytes.
  target_ = vis::MakePixelTarget(own_.get(), w, h, w * 4);
  ready_ = true;
  Clear();
  return true;
}

void CSurface::Attach(const vis::PixelTarget& target) {
  if (kind_ != Kind::External) return;
  target_ = target;
  ready_ = true;
}

void CSurface::Clear() {
  if (kind_ == Kind::Own && own_) vis::ClearTarget(target_);
}
}  // namespace quendrix
