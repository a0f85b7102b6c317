// Zirkalon's three-dimensional scene: the tube of 30 rings of 20 points shaped by the
// audio history, the star field and the particles, placed for one frame and turned by
// the camera.
#pragma once

#include <array>
#include <vector>

#include "platform/base/crt_rand.h"
#include "visualizations/common/vis_interface.h"
#include "visualizations/zirkalon/zirkalon_settings.h"

namespace zirkalon {
inline constexpr int kRings = 30;
inline constexpr int kRingPoints = 20;

struct Point3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

struct ScreenPoint {
  double x = 0;
  double y = 0;
};

// Perspective onto the screen plane: x * 200 / (z + 230). Tube points are first kept at
// z >= -225; stars and particles at or behind the camera plane (z + 230 <= 0.01) are not
// projected at all (false).
ScreenPoint ProjectTubePoint(const Point3& p);
bool ProjectFreePoint(const Point3& p, ScreenPoint& out);

// Depth of a point flying along the tube: wraps within -150..150 (the C remainder keeps
// the dividend's sign, so the range widens for negative positions).
double FlyingDepth(double speed, double frame, double baseDepth);

// Ring that a particle at the given depth sits in, kept within the 30 rings.
int RingAtDepth(double depth);

// The camera's three turns for camera counter c and rotation speed R.
struct CameraAngles {
  double depthAxis = 0;       // about z
  double horizontalAxis = 0;  // about x
  double verticalAxis = 0;    // about y
};
CameraAngles CameraAnglesAt(double cameraCounter, double rotationSpeed);
Point3 TurnByCamera(Point3 p, const CameraAngles& angles);

class ZirkalonScene {
 public:
  // Draws the star and particle base positions from the generator.
  ZirkalonScene(const ZirkalonSettings& settings, platform::CrtRand& rand);

  // Shifts the audio history back one ring and puts this frame's bass and mid levels in
  // front (frame counter t).
  void TakeAudio(const VisData& data, double t);

  // Places every point for frame t; with the camera on, turns them by camera counter c.
  void Place(double t, double cameraCounter);

  const std::array<Point3, kRings * kRingPoints>& Tube() const { return tube_; }
  const std::vector<Point3>& Stars() const { return stars_; }
  const std::vector<Point3>& Particles() const { return particles_; }
  double RingRadiusX(int ring) const { return radiusX_[ring]; }
  double RingRadiusY(int ring) const { return radiusY_[ring]; }

 private:
  ZirkalonSettings settings_;
  std::array<Point3, kRings * kRingPoints> template_{};
  std::vector<Point3> starBase_;
  std::vector<Point3> particleBase_;
  std::array<double, kRings> radiusX_{}, radiusY_{}, offsetU_{}, offsetV_{};
  double mid0_ = 0, mid1_ = 0;

  std::array<Point3, kRings * kRingPoints> tube_{};
  std::vector<Point3> stars_;
  std::vector<Point3> particles_;
};
}  // namespace zirkalon
