#pragma once

#include <opencv2/core.hpp>

namespace platform::ar {

// Where a target is, in OpenCV camera coordinates (x right, y down, z forward, in scene units).
// The target's own frame has its origin at the centre of the printed sheet, x along the sheet to
// the right, y down the sheet and z into it (away from the printed side), so a sheet seen straight
// on and upright has the identity rotation.
struct TargetPose {
    cv::Vec3d rotation;     // Rodrigues vector of the target's axes in camera coordinates
    cv::Vec3d translation;  // the sheet's centre in camera coordinates

    cv::Matx33d RotationMatrix() const;
    cv::Matx44d Matrix() const;  // target to camera
    cv::Point3d ToCamera(const cv::Point3d& targetPoint) const;

    static TargetPose FromRotation(const cv::Matx33d& rotation, const cv::Vec3d& translation);
    // A sheet centred at (offset.x, offset.y, distance) in front of the camera, turned in its plane by
    // `rollDegrees`, then tilted by `tiltDegrees` about the in-plane axis at `tiltAxisDegrees`
    // (0: about the sheet's x axis, which brings its top edge closer to the camera).
    static TargetPose Facing(double distance, double tiltDegrees = 0, double tiltAxisDegrees = 0,
                             double rollDegrees = 0, cv::Vec2d offset = {});
};

}  // namespace platform::ar
