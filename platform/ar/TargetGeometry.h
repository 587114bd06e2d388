#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <optional>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/TargetPose.h"

namespace platform::ar {

// The four sheet corners in image order: top left, top right, bottom right, bottom left.
using Quad = std::array<cv::Point2f, 4>;

// Coordinates of a printed sheet. "Sheet coordinates" (u, v) run from 0 to 1 across the sheet, u to
// the right and v down; (0, 0) is the outer top-left corner of the top-left pixel of its image.
// Homographies map sheet coordinates to pixels.
class TargetGeometry {
  public:
    // Sheet coordinates to the target's own frame (see TargetPose), z = 0.
    static cv::Matx33d SheetToTarget(cv::Size2f printedSize);
    // Pixels (OpenCV convention) of an image of `imageSize` to sheet coordinates, and back.
    static cv::Matx33d ImageToSheet(cv::Size imageSize);
    static cv::Matx33d SheetToImage(cv::Size imageSize);
    // Pixels of an image to the pixels of the same image resized by `scale`.
    static cv::Matx33d Rescale(double scale);

    static cv::Matx33d HomographyFromPose(const CameraIntrinsics& camera, const TargetPose& pose,
                                          cv::Size2f printedSize);
    static Quad ProjectCorners(const cv::Matx33d& sheetToPixels);
    static cv::Point2f Apply(const cv::Matx33d& h, cv::Point2f p);

    // The pose that makes the sheet's corners land on `corners`; none when no solution is in front of
    // the camera.
    static std::optional<TargetPose> PoseFromCorners(const Quad& corners, cv::Size2f printedSize,
                                                     const CameraIntrinsics& camera);
};

}  // namespace platform::ar
