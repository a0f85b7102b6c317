/*
 * Builds, for one frame size, a map from each pixel to the pixel it is drawn from in the feedback
 * background. Each warp type chains a few steps (turn, zoom, swirl, shift) about a centre,
 * composing a field of float offsets. The final field becomes integer source coordinates, with -1
 * for pixels that come from outside. current_ holds the field composed so far; MapStep writes the
 * next field into scratch_ and swaps the two. Build keeps an existing map of the same size.
 * Otherwise it drops and reallocates all three arrays, and any failure leaves them all dropped
 * with width and height zero.
 */
#include "visualizations/quendrix/warp_map.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace quendrix {
int FadeForWarp(WarpType type) {
  switch (type) {
    case WarpType::Expand: return 20;
    case WarpType::Shrink: return 1;
    default: return 10;
  }
}

void CWarpMap::Drop() {
  current_.reset();
  scratch_.reset();
  source_.reset();
  width_ = height_ = 0;
}

bool CWarpMap::Build(int width, int height, CNebulaRandom& random) {
  // A map of the same size is kept as it is, so Construct and its random draws run only on a real
  // rebuild.
  if (source_ && width == width_ && height == height_) return true;
  Drop();
  if (width <= 0 || height <= 0) return false;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  current_.reset(new (std::nothrow) Offset[count]);
  scratch_.reset(new (std::nothrow) Offset[count]);
  source_.reset(new (std::nothrow) Source[count]);
  if (!current_ || !scratch_ || !source_) {
    Drop();
    return false;
  }
  width_ = width;
  height_ = height;
  try {
    Construct(random);
  } catch (const std::bad_alloc&) {
    Drop();  // a half-built map would name sources that were never computed
    return false;
  }
  return true;
}

CWarpMap::Offset CWarpMap::FieldAt(float u, float v) const {
  // Truncation toward zero, as a C conversion does; anything off the map counts as no offset.
  if (!(u > -1.0f && v > -1.0f && u < static_cast<float>(width_) && v < static_cast<float>(height_)))
    return {0.0f, 0.0f};
  // Truncation sends u between -1 and 0 to column 0, so those points still read the map's edge.
  return current_[static_cast<std::size_t>(static_cast<int>(v)) * width_ + static_cast<int>(u)];
}

// One polar step: every pixel's offset to where the step moves it, added to the current
// field at the point it came from; the sum then becomes the current field.
template <typename Step>
void CWarpMap::MapStep(Centre centre, Step step) {
  // The origin is a fraction of each side, so centre (0.5, 0.5) is the middle.
  const float originX = static_cast<float>(width_) * centre.a;
  const float originY = static_cast<float>(height_) * centre.b;
  for (int i = 0; i < height_; ++i) {
    const float y = static_cast<float>(i) - originY;
    Offset* out = scratch_.get() + static_cast<std::size_t>(i) * width_;
    for (int j = 0; j < width_; ++j) {
      const float x = static_cast<float>(j) - originX;
      float X, Y;
      // The step gives the new position (X, Y) relative to the origin.
      step(j, x, y, X, Y);
      const float ox = X - x, oy = Y - y;
      // The field is read where this pixel came from: its position minus the step's offset.
      const Offset d = FieldAt(static_cast<float>(j) - ox, static_cast<float>(i) - oy);
      out[j].x += ox + d.x;
      out[j].y += oy + d.y;
    }
  }
  // The swap makes the sum the current field that the next step reads.
  std::swap(current_, scratch_);
}

// The polar forms (atan2, radius, cos and sin of the new angle) reduce to these products;
// written this way a rebuild needs no trigonometry per pixel.
void CWarpMap::Zoom(Centre centre, float f) {
  // Example: with f 1.13, a point 100 pixels right of the centre moves to 113, an offset of 13.
  MapStep(centre, [f](int, float x, float y, float& X, float& Y) {
    X = f * x;
    Y = f * y;
  });
}

void CWarpMap::Turn(Centre centre, float angle) {
  // The cosine and sine are taken once per rebuild, not per pixel.
  const float c = std::cos(angle), s = std::sin(angle);
  MapStep(centre, [c, s](int, float x, float y, float& X, float& Y) {
    X = x * c - y * s;
    Y = x * s + y * c;
  });
}

void CWarpMap::Swirl(Centre centre, float k) {
  // The turn grows with the distance across: one angle per column.
  std::vector<float> cosines(static_cast<std::size_t>(width_)), sines(static_cast<std::size_t>(width_));
  const float originX = static_cast<float>(width_) * centre.a;
  for (int j = 0; j < width_; ++j) {
    // Example: Rise at width 640 gives k of about 0.000417, so a column 320 from the centre turns
    // about 0.133 radians.
    const float angle = (static_cast<float>(j) - originX) * k;
    cosines[j] = std::cos(angle);
    sines[j] = std::sin(angle);
  }
  MapStep(centre, [&](int j, float x, float y, float& X, float& Y) {
    X = x * cosines[j] - y * sines[j];
    Y = x * sines[j] + y * cosines[j];
  });
}

// Shift adds into scratch_ without swapping, so its offsets join the output of the next MapStep,
// which adds onto scratch_ and then swaps.
void CWarpMap::Shift(float sx, float sy) {
  for (int i = 0; i < height_; ++i) {
    Offset* out = scratch_.get() + static_cast<std::size_t>(i) * width_;
    for (int j = 0; j < width_; ++j) {
      const Offset d = FieldAt(static_cast<float>(j) - sx, static_cast<float>(i) - sy);
      out[j].x += sx + d.x;
      out[j].y += sy + d.y;
    }
  }
}

void CWarpMap::Construct(CNebulaRandom& random) {
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  // Both buffers start at zero, so the first step reads no earlier offset.
  for (std::size_t n = 0; n < count; ++n) current_[n] = scratch_[n] = {0.0f, 0.0f};

  auto randomCentre = [&random] {
    // Each coordinate is 0.25 plus half of Next()/32767; for example, Next 16383 puts it near 0.5.
    const float a = 0.25f + static_cast<float>(random.Next()) / 32767.0f * 0.5f;
    const float b = 0.25f + static_cast<float>(random.Next()) / 32767.0f * 0.5f;
    return Centre{a, b};
  };
  switch (type_) {
    case WarpType::Expand: {
      const Centre c = randomCentre();
      Turn(c, 0.03f);
      Zoom(c, 1.13f);
      break;
    }
    case WarpType::Shrink: {
      const Centre c = randomCentre();
      Turn(c, 0.03f);
      Zoom(c, 0.92f);
      break;
    }
    case WarpType::SpinExpand: {
      const Centre c = randomCentre();
      Turn(c, static_cast<float>(random.Next()) / 32767.0f * 0.1f);
      Zoom(c, 1.06f);
      break;
    }
    case WarpType::Rise: {
      const Centre middle{0.5f, 0.5f};
      Shift(0.0f, -6.0f);
      Swirl(middle, (8.0f / static_cast<float>(width_)) / 30.0f);
      Zoom(middle, 1.02f);
      break;
    }
  }

  for (int i = 0; i < height_; ++i) {
    for (int j = 0; j < width_; ++j) {
      const std::size_t n = static_cast<std::size_t>(i) * width_ + j;
      const float dx = current_[n].x, dy = current_[n].y;
      // Non-finite or huge offsets are rejected before the conversion to long long, which could
      // not represent them.
      const bool finite = std::isfinite(dx) && std::isfinite(dy) && std::fabs(dx) < 1e9f && std::fabs(dy) < 1e9f;
      // Truncation toward zero: column 10 with dx 2.7 takes its pixel from column 8.
      const long long col = finite ? j - static_cast<long long>(dx) : -1;
      const long long row = finite ? i - static_cast<long long>(dy) : -1;
      // A source off the map gets (-1, -1).
      source_[n] = (col < 0 || row < 0 || col >= width_ || row >= height_)
                       ? Source{-1, -1}
                       : Source{static_cast<std::int32_t>(col), static_cast<std::int32_t>(row)};
    }
  }
}
}  // namespace quendrix
