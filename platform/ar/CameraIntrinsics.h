#pragma once

#include <opencv2/core.hpp>

namespace platform::ar {

// Pinhole intrinsics of a camera image, in OpenCV pixel coordinates (pixel centres at whole numbers,
// x right, y down). No lens distortion: frames are expected undistorted.
struct CameraIntrinsics {
    double fx = 0;
    double fy = 0;
    double cx = 0;
    double cy = 0;
    cv::Size size;

    // Square pixels, principal point at the image centre.
    static CameraIntrinsics FromFieldOfView(cv::Size size, double horizontalFovDegrees);

    bool IsValid() const { return fx > 0 && fy > 0 && size.width > 0 && size.height > 0; }
    cv::Matx33d Matrix() const;
    // The same camera for an image resized to `newSize` (the same view, more or fewer pixels).
    CameraIntrinsics ScaledTo(cv::Size newSize) const;
    double HorizontalFovDegrees() const;
    double VerticalFovDegrees() const;
};

}  // namespace platform::ar
