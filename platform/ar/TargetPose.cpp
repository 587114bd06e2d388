/*
 * Converts a pose between its stored Rodrigues vector and matrix forms, and builds poses from
 * viewing angles. Facing goes through FromRotation, and both Matrix and ToCamera go through
 * RotationMatrix.
 */
#include "platform/ar/TargetPose.h"

#include <cmath>
#include <opencv2/calib3d.hpp>

namespace platform::ar {
namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
}

cv::Matx33d TargetPose::RotationMatrix() const {
    cv::Matx33d r;
    cv::Rodrigues(rotation, r);
    return r;
}

cv::Matx44d TargetPose::Matrix() const {
    const cv::Matx33d r = RotationMatrix();
    return {r(0, 0), r(0, 1), r(0, 2), translation[0], r(1, 0), r(1, 1), r(1, 2), translation[1],
            r(2, 0), r(2, 1), r(2, 2), translation[2], 0,       0,       0,       1};
}

// Rotates first, then translates; the rotation matrix is rebuilt on each call.
cv::Point3d TargetPose::ToCamera(const cv::Point3d& p) const {
    const cv::Vec3d v = RotationMatrix() * cv::Vec3d(p.x, p.y, p.z) + translation;
    return {v[0], v[1], v[2]};
}

TargetPose TargetPose::FromRotation(const cv::Matx33d& rotation, const cv::Vec3d& translation) {
    TargetPose pose;
    cv::Rodrigues(rotation, pose.rotation);
    pose.translation = translation;
    return pose;
}

TargetPose TargetPose::Facing(double distance, double tiltDegrees, double tiltAxisDegrees, double rollDegrees,
                              cv::Vec2d offset) {
    const double a = tiltAxisDegrees * kDeg;
    cv::Matx33d tilt;
    // The vector's direction is the axis and its length the angle in radians. At axis 0 and tilt
    // 30, a point at y = -1 moves to z = -0.5, towards the camera.
    cv::Rodrigues(cv::Vec3d(std::cos(a), std::sin(a), 0) * (tiltDegrees * kDeg), tilt);
    cv::Matx33d roll;
    cv::Rodrigues(cv::Vec3d(0, 0, rollDegrees * kDeg), roll);
    // Roll is the right-hand factor, so it acts first.
    return FromRotation(tilt * roll, {offset[0], offset[1], distance});
}

}  // namespace platform::ar
