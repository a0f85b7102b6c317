/*
 * Maps points on a twelve-position knob to positions. Sector edges over the upper half circle are
 * fixed from the client size, and a point's angle around the centre picks the sector.
 */
#include "toolkit/ui/knob_geometry.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

KnobGeometry ComputeKnobGeometry(const RECT& client) {
  KnobGeometry g;
  const int s = std::max(client.right - client.left, client.bottom - client.top);
  g.centreX = (s + client.left) / 2;
  g.centreY = (s + client.top) / 2;
  g.radius = s / 2 - 1;
  // Edges start half a step below 0 and are clamped to 0..180, so the end sectors are half width:
  // 0, 8.18, and so on up to 171.82, then 188.18 clamped to 180.
  double bound = -8.181818;
  for (int k = 0; k <= kKnobPositions; ++k) {
    g.bounds[static_cast<std::size_t>(k)] = std::clamp(bound, 0.0, 180.0);
    bound += 16.36363636;  // added step by step, as the sectors were always laid out
  }
  return g;
}

double KnobAngle(const KnobGeometry& g, POINT point) {
  constexpr double kPi = 3.141592653589793;
  const double dx = g.centreX - point.x;
  const double dy = g.centreY - point.y;
  double angle = 0;
  if (dx != 0) {
    angle = std::atan(dy / dx) * 180.0 / kPi;
    // Right of the centre dx is negative: dx=-10, dy=10 gives -45+180 = 135, while dx=10, dy=-10
    // gives -45, wrapped to 315 below.
    if (dx < 0) angle += 180.0;
  } else {
    angle = dy >= 0 ? 90.0 : 0.0;
  }
  while (angle < 0) angle += 360.0;
  while (angle > 360.0) angle -= 360.0;
  return angle;
}

std::optional<int> KnobPositionAt(const KnobGeometry& g, POINT point) {
  const double angle = KnobAngle(g, point);
  if (angle > 180.0) return std::nullopt;
  for (int k = 0; k < kKnobPositions; ++k)
    if (angle >= g.bounds[static_cast<std::size_t>(k)] && angle < g.bounds[static_cast<std::size_t>(k) + 1]) return k;
  return std::nullopt;
}

int KnobDoubleClickTarget(int current, int defaultPos, const std::array<bool, kKnobPositions>& enabled) {
  auto on = [&](int p) { return p >= 0 && p < kKnobPositions && enabled[static_cast<std::size_t>(p)]; };
  // Current 3 with default 5 enabled gives 5; current 5 gives 8 when 8 is enabled, else 5.
  if (current != defaultPos && on(defaultPos)) return defaultPos;
  return on(8) ? 8 : defaultPos;
}

}  // namespace toolkit
