/*
 * Derives pinhole intrinsics from a field of view, rescales them and turns them back into angles,
 * with pixel centres at whole numbers throughout.
 */
#include "platform/ar/CameraIntrinsics.h"

#include <cmath>

namespace platform::ar {
namespace {
constexpr double kPi = 3.14159265358979323846;
}

CameraIntrinsics CameraIntrinsics::FromFieldOfView(cv::Size size, double horizontalFovDegrees) {
    CameraIntrinsics k;
    k.size = size;
    // Dividing by 360 halves the angle and turns it into radians in one step: 640 pixels at 90
    // degrees give 320 / tan(45 degrees) = 320.
    k.fx = k.fy = size.width / 2.0 / std::tan(horizontalFovDegrees * kPi / 360.0);
    // Centres run from 0 to width - 1, so the middle of 640 columns is 319.5.
    k.cx = (size.width - 1) / 2.0;
    k.cy = (size.height - 1) / 2.0;
    return k;
}

cv::Matx33d CameraIntrinsics::Matrix() const {
    return {fx, 0, cx, 0, fy, cy, 0, 0, 1};
}

CameraIntrinsics CameraIntrinsics::ScaledTo(cv::Size newSize) const {
    CameraIntrinsics k = *this;
    // Without a size there is no ratio, so the copy comes back unchanged.
    if (size.width <= 0 || size.height <= 0) return k;
    const double sx = static_cast<double>(newSize.width) / size.width;
    const double sy = static_cast<double>(newSize.height) / size.height;
    k.fx = fx * sx;
    k.fy = fy * sy;
    // Pixel edges scale, centres shift by half a pixel.
    k.cx = (cx + 0.5) * sx - 0.5;
    // Halving 480 rows takes 239.5 to 240 * 0.5 - 0.5 = 119.5, the middle of 240 rows.
    k.cy = (cy + 0.5) * sy - 0.5;
    k.size = newSize;
    return k;
}

double CameraIntrinsics::HorizontalFovDegrees() const {
    return 2 * std::atan(size.width / (2 * fx)) * 180 / kPi;
}
double CameraIntrinsics::VerticalFovDegrees() const {
    return 2 * std::atan(size.height / (2 * fy)) * 180 / kPi;
}

}  // namespace platform::ar
