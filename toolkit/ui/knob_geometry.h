// Geometry of the twelve-position knob: sectors over the upper half circle.
#pragma once

#include <array>
#include <optional>

#include "platform/base/win_types.h"

namespace toolkit {

constexpr int kKnobPositions = 12;

struct KnobGeometry {
  int centreX = 0;
  int centreY = 0;
  int radius = 0;
  std::array<double, kKnobPositions + 1> bounds{};
};

KnobGeometry ComputeKnobGeometry(const RECT& client);
// Degrees: 0 left of the centre, 90 above it, 180 to the right; 0..360.
double KnobAngle(const KnobGeometry& g, POINT point);
// The position whose sector holds the point; none below the centre line or at exactly 180.
std::optional<int> KnobPositionAt(const KnobGeometry& g, POINT point);
// Where a double-click takes the knob.
int KnobDoubleClickTarget(int current, int defaultPos, const std::array<bool, kKnobPositions>& enabled);

}  // namespace toolkit
