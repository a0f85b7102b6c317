/*
 * Builds and moves the scene's points. The constructor lays out the ring template and draws every
 * star and particle base position. TakeAudio pushes this frame's bass and mid levels into per-ring
 * histories. Place then combines template, histories and frame counter into positions before the
 * camera turn. Ring r shows the audio from r frames back, so shapes travel down the tube.
 */
#include "visualizations/zirkalon/zirkalon_scene.h"

#include <algorithm>
#include <cmath>

namespace zirkalon {
namespace {
constexpr double kTwoPi = 6.283185307179586;

Point3 TurnAboutDepthAxis(Point3 p, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}
Point3 TurnAboutHorizontalAxis(Point3 p, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}
// Turns about y: x' = x cos + z sin, z' = z cos - x sin.
Point3 TurnAboutVerticalAxis(Point3 p, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {p.z * s + p.x * c, p.y, p.z * c - p.x * s};
}

int SumBins(const std::uint8_t* bins, int first, int last) {
  int sum = 0;
  for (int i = first; i <= last; ++i) sum += bins[i];
  return sum;
}

// Copies from the back so no value is overwritten before it moves. Ring 0 keeps its old value for
// the smoothing in TakeAudio.
void ShiftBack(std::array<double, kRings>& history) {
  for (int r = kRings - 1; r >= 1; --r) history[r] = history[r - 1];
}
}  // namespace

ScreenPoint ProjectTubePoint(const Point3& p) {
  // Raising z to -225 keeps the divisor at 5 or more.
  const double z = std::max(p.z, -225.0);
  return {p.x * 200.0 / (z + 230.0), p.y * 200.0 / (z + 230.0)};
}

bool ProjectFreePoint(const Point3& p, ScreenPoint& out) {
  constexpr double kNearestDivisor = 0.01;
  const double divisor = p.z + 230.0;
  // Written as a negated comparison so that NaN depths fail too.
  if (!(divisor > kNearestDivisor)) return false;
  out = {p.x * 200.0 / divisor, p.y * 200.0 / divisor};
  return true;
}

double FlyingDepth(double speed, double frame, double baseDepth) {
  // Truncate, then take the remainder in floating point: exact for every integer a
  // double holds, so fast or long runs cannot overflow an int.
  const bool forward = speed >= 0;
  // Negative speeds add |speed| * frame to the base and the result is negated below, so their
  // depth falls as frames pass, while positive speeds make it rise.
  const double position = forward ? std::trunc((speed * frame + baseDepth) * 100.0)
                                  : std::trunc(baseDepth * 100.0 - speed * frame * 100.0);
  // An infinite or NaN position wraps to 0, which gives -150 forward and 150 backward.
  const double wrapped = std::isfinite(position) ? std::fmod(position, 30000.0) : 0.0;
  return (wrapped - 15000.0) * (forward ? 0.01 : -0.01);
}

int RingAtDepth(double depth) {
  const double ring = std::trunc(depth) / 10.0;
  // The inner clamp to ±100 keeps the int cast defined for huge depths; the outer one keeps the
  // ring in 0..29.
  return std::clamp(static_cast<int>(std::clamp(ring, -100.0, 100.0)) + 15, 0, kRings - 1);
}

CameraAngles CameraAnglesAt(double c, double r) {
  // The sines bound the angles to ±6 radians about z and ±3 about the other two axes.
  return {std::sin(c * r / 360.0) * 6.0, std::sin(c * r / 150.0) * 3.0, std::sin(c * r / 154.0) * 3.0};
}

Point3 TurnByCamera(Point3 p, const CameraAngles& a) {
  p = TurnAboutDepthAxis(p, a.depthAxis);
  p = TurnAboutHorizontalAxis(p, a.horizontalAxis);
  return TurnAboutVerticalAxis(p, a.verticalAxis);
}

ZirkalonScene::ZirkalonScene(const ZirkalonSettings& settings, platform::CrtRand& rand)
    : settings_(settings) {
  for (int r = 0; r < kRings; ++r) {
    for (int p = 0; p < kRingPoints; ++p) {
      // Each ring is turned back by half a point step, and ring depths run from -150 to 140 in
      // steps of 10.
      const double a = p * 0.31415927 - r * 0.157079635;
      template_[r * kRingPoints + p] = {std::sin(a), std::cos(a), (r - 15) * 10.0};
    }
  }
  auto unit = [&rand] { return rand.Next() / 32768.0; };
  // The bases are always drawn for kMaxStars and kMaxParticles in this order, so each position
  // does not depend on the configured counts.
  starBase_.resize(kMaxStars);
  for (Point3& s : starBase_) {
    s.x = (unit() - 0.5) * 300.0;
    s.y = (unit() - 0.5) * 300.0;
    s.z = (unit() - 0.5) * 300.0;
  }
  particleBase_.resize(kMaxParticles);
  for (Point3& p : particleBase_) {
    // The radius is 0.5 plus Next() / 98304, a third of Next() / 32768.
    const double radius = 0.5 + rand.Next() / 98304.0;
    const double angle = rand.Next() * kTwoPi / 32768.0;
    p = {radius * std::sin(angle), radius * std::cos(angle), unit() * 300.0};
  }
  // Place reads base i for each live index, so these counts must not exceed kMaxStars and
  // kMaxParticles.
  stars_.resize(static_cast<std::size_t>(settings_.numberOfStars));
  particles_.resize(static_cast<std::size_t>(settings_.numberOfParticles));
}

void ZirkalonScene::TakeAudio(const VisData& data, double t) {
  // Bass sums bins 5 to 7 of each channel; mid sums bins 100 to 102, weighted by 1.5.
  const double s0 = SumBins(data.spectrum[0], 5, 7);
  const double s1 = SumBins(data.spectrum[1], 5, 7);
  const double q0 = SumBins(data.spectrum[0], 100, 102) * 1.5;
  const double q1 = SumBins(data.spectrum[1], 100, 102) * 1.5;
  ShiftBack(radiusX_);
  ShiftBack(radiusY_);
  ShiftBack(offsetU_);
  ShiftBack(offsetV_);
  // Each level moves a third of the way toward the new value. From 0 with a bin sum of 600, ring 0
  // becomes (600 / 7) / 3, about 28.6.
  radiusX_[0] = (s0 / 7.0 + 2.0 * radiusX_[0]) / 3.0;
  radiusY_[0] = (s1 / 7.0 + 2.0 * radiusY_[0]) / 3.0;
  mid0_ = (q0 + 2.0 * mid0_) / 3.0;
  mid1_ = (q1 + 2.0 * mid1_) / 3.0;
  // ((sin + 1) / 2)^3 is a slow envelope between 0 and 1 that scales the smoothed mid level into a
  // sideways offset.
  offsetU_[0] = std::pow((std::sin(t / 18.0) + 1.0) / 2.0, 3) * mid0_ * std::sin(t / 7.0) * 0.2;
  offsetV_[0] = std::cos(t / 8.0) * std::pow((std::sin(t / 17.0) + 1.0) / 2.0, 3) * mid1_ * 0.2;
}

void ZirkalonScene::Place(double t, double cameraCounter) {
  for (int r = 0; r < kRings; ++r) {
    for (int p = 0; p < kRingPoints; ++p) {
      const Point3& q = template_[r * kRingPoints + p];
      // Ring r uses history entry r: the unit circle is scaled by its radii and shifted by its
      // offsets.
      tube_[r * kRingPoints + p] = {q.x * radiusX_[r] + offsetU_[r], q.y * radiusY_[r] + offsetV_[r], q.z};
    }
  }
  for (std::size_t i = 0; i < stars_.size(); ++i) {
    const Point3& b = starBase_[i];
    stars_[i] = {b.x, b.y, FlyingDepth(settings_.starSpeed, t, b.z)};
  }
  for (std::size_t j = 0; j < particles_.size(); ++j) {
    // Particles spin about the depth axis with the frame and fly along depth. They then take the
    // radius and offset of the ring at their depth, so they follow the tube's shape.
    Point3 p = TurnAboutDepthAxis(particleBase_[j], t / 7.0);
    p.z = FlyingDepth(settings_.particleSpeed, t, particleBase_[j].z);
    const int k = RingAtDepth(p.z);
    particles_[j] = {p.x * radiusX_[k] + offsetU_[k], p.y * radiusY_[k] + offsetV_[k], p.z};
  }
  // An exact zero skips the camera turn entirely.
  if (settings_.cameraRotationSpeed == 0) return;
  const CameraAngles angles = CameraAnglesAt(cameraCounter, settings_.cameraRotationSpeed);
  for (Point3& p : tube_) p = TurnByCamera(p, angles);
  for (Point3& p : stars_) p = TurnByCamera(p, angles);
  for (Point3& p : particles_) p = TurnByCamera(p, angles);
}
}  // namespace zirkalon
