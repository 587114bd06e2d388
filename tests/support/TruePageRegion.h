#pragma once

#include <opencv2/imgproc.hpp>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/TargetPose.h"

namespace testsupport {

// The honest oracle of a page capture: capture pixels (top row first) warped from the camera frame
// through the TRUE pose of a 1 x 1 page, capture pixel centres spanning the page.
inline cv::Mat TruePageRegion(const cv::Mat& frame, const platform::ar::CameraIntrinsics& camera,
                              const platform::ar::TargetPose& pose, int side) {
    const cv::Matx33d r = pose.RotationMatrix();
    const cv::Matx33d rt(r(0, 0), r(0, 1), pose.translation[0], r(1, 0), r(1, 1), pose.translation[1],
                         r(2, 0), r(2, 1), pose.translation[2]);
    const double step = 1.0 / side;
    const cv::Matx33d toPage(step, 0, 0.5 * step - 0.5, 0, step, 0.5 * step - 0.5, 0, 0, 1);
    const cv::Matx33d h = camera.Matrix() * rt * toPage;
    cv::Mat out;
    cv::warpPerspective(frame, out, cv::Mat(h), {side, side}, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_REPLICATE);
    return out;
}

}  // namespace testsupport
