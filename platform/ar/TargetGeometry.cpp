/*
 * Converts between pixels, sheet coordinates and the target's own frame with 3x3 homographies that
 * chain by multiplication, rightmost first. HomographyFromPose turns a pose into a sheet-to-pixel
 * map and ProjectCorners reads the corners off it, while PoseFromCorners goes the other way. Both
 * list corners in Quad order, which pairs each image point with its sheet point.
 */
#include "platform/ar/TargetGeometry.h"

#include <opencv2/calib3d.hpp>

namespace platform::ar {

cv::Matx33d TargetGeometry::SheetToTarget(cv::Size2f s) {
    return {s.width, 0, -s.width / 2.0, 0, s.height, -s.height / 2.0, 0, 0, 1};
}

// Pixel centres sit on whole numbers, hence the half-pixel shift: at width 100, pixel -0.5 maps to
// 0 and 99.5 to 1.
cv::Matx33d TargetGeometry::ImageToSheet(cv::Size size) {
    return {1.0 / size.width, 0, 0.5 / size.width, 0, 1.0 / size.height, 0.5 / size.height, 0, 0, 1};
}

cv::Matx33d TargetGeometry::SheetToImage(cv::Size size) {
    return {static_cast<double>(size.width), 0, -0.5, 0, static_cast<double>(size.height), -0.5, 0, 0, 1};
}

// The shift keeps the outer edge at -0.5 fixed; with scale 2, pixel 0 lands at 0.5, between the
// new pixels 0 and 1.
cv::Matx33d TargetGeometry::Rescale(double scale) {
    const double shift = 0.5 * scale - 0.5;
    return {scale, 0, shift, 0, scale, shift, 0, 0, 1};
}

cv::Matx33d TargetGeometry::HomographyFromPose(const CameraIntrinsics& camera, const TargetPose& pose,
                                               cv::Size2f printedSize) {
    const cv::Matx33d r = pose.RotationMatrix();
    // Sheet points have z = 0, so the rotation's third column drops out and the translation takes
    // its place.
    const cv::Matx33d rt(r(0, 0), r(0, 1), pose.translation[0], r(1, 0), r(1, 1), pose.translation[1],
                         r(2, 0), r(2, 1), pose.translation[2]);
    return camera.Matrix() * rt * SheetToTarget(printedSize);
}

cv::Point2f TargetGeometry::Apply(const cv::Matx33d& h, cv::Point2f p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1.0);
    return {static_cast<float>(v[0] / v[2]), static_cast<float>(v[1] / v[2])};
}

Quad TargetGeometry::ProjectCorners(const cv::Matx33d& h) {
    return {Apply(h, {0, 0}), Apply(h, {1, 0}), Apply(h, {1, 1}), Apply(h, {0, 1})};
}

std::optional<TargetPose> TargetGeometry::PoseFromCorners(const Quad& corners, cv::Size2f s,
                                                          const CameraIntrinsics& camera) {
    if (!camera.IsValid()) return std::nullopt;
    const float hw = s.width / 2, hh = s.height / 2;
    const std::vector<cv::Point3f> object{{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    const std::vector<cv::Point2f> image(corners.begin(), corners.end());
    // A plane has two poses that look alike from afar; refine both and keep the one that fits.
    std::optional<TargetPose> best;
    double bestError = 0;
    try {
        std::vector<cv::Mat> rvecs, tvecs;
        cv::solvePnPGeneric(object, image, camera.Matrix(), cv::noArray(), rvecs, tvecs, false,
                            cv::SOLVEPNP_IPPE);
        for (std::size_t i = 0; i < rvecs.size(); ++i) {
            // Cloned because the refinement writes its result back into r and t.
            cv::Mat r = rvecs[i].clone(), t = tvecs[i].clone();
            cv::solvePnPRefineLM(object, image, camera.Matrix(), cv::noArray(), r, t);
            std::vector<cv::Point2f> back;
            cv::projectPoints(object, r, t, camera.Matrix(), cv::noArray(), back);
            double error = 0;
            // Sum of the four corner distances in pixels, used only to rank the candidates.
            for (std::size_t k = 0; k < back.size(); ++k) error += cv::norm(back[k] - image[k]);
            const TargetPose pose{cv::Vec3d(r.reshape(1, 3)), cv::Vec3d(t.reshape(1, 3))};
            // A solution with the sheet's centre behind the camera is skipped however well it
            // fits.
            if (pose.translation[2] > 0 && (!best || error < bestError)) {
                best = pose;
                bestError = error;
            }
        }
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    return best;
}

}  // namespace platform::ar
