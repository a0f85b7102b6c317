// The per-pixel source map of a scene's warp, built once per scene and frame size from
// a chain of zoom, turn, swirl and shift steps.
#pragma once

#include <cstdint>
#include <memory>

#include "visualizations/quendrix/nebula_random.h"

namespace quendrix {
// The four warps a scene can pick, and the fade that goes with each.
// Expand and SpinExpand take each pixel from nearer the centre (trails spread outward),
// Shrink from farther out (trails shrink towards the centre), Rise from below.
enum class WarpType : int { Expand = 1, Shrink = 2, SpinExpand = 4, Rise = 6 };
int FadeForWarp(WarpType type);

class CWarpMap {
 public:
  struct Source {
    std::int32_t column;
    std::int32_t row;  // both -1: no source, the pixel becomes black
  };

  void SetType(WarpType type) { type_ = type; }
  WarpType Type() const { return type_; }

  // Builds the map for width x height unless one for that size exists; the centre of
  // types 1, 2 and 4 comes from the random table. False when there is no map.
  bool Build(int width, int height, CNebulaRandom& random);
  // Frees the arrays, so that the next frame builds a new map.
  void Drop();

  bool Exists() const { return source_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const Source* Sources() const { return source_.get(); }
  Source At(int column, int row) const { return source_[static_cast<std::size_t>(row) * width_ + column]; }

 private:
  struct Offset {
    float x;
    float y;
  };
  struct Centre {
    float a;
    float b;
  };
  void Construct(CNebulaRandom& random);
  template <typename Step>
  void MapStep(Centre centre, Step step);
  void Zoom(Centre centre, float factor);
  void Turn(Centre centre, float angle);
  void Swirl(Centre centre, float k);
  void Shift(float sx, float sy);
  Offset FieldAt(float u, float v) const;

  WarpType type_ = WarpType::Expand;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<Offset[]> current_;  // D
  std::unique_ptr<Offset[]> scratch_;  // S
  std::unique_ptr<Source[]> source_;   // F
};
}  // namespace quendrix
