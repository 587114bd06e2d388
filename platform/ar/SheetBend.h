#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/ar/TargetGeometry.h"

namespace platform::ar {

// A sheet's fit to a frame from point correspondences (sheet coordinates to frame pixels).
struct SheetFit {
    cv::Matx33d homography;    // the plane through the points
    Quad corners{};            // where the sheet's corners lie, bend included
    std::vector<uchar> agree;  // per point: agrees with the fit
    bool bent = false;         // a bend was shown and allowed for
    cv::Mat field;             // the bend (see SheetBend::Shift); empty when none was shown
};

// A page seldom lies flat: it bows, most towards its free edges. No homography follows that, and
// the one through a bowed page's points leaves its corners off by about two thirds of the bow,
// while the points near the edges fall out of it as outliers. What the plane leaves is fitted as a
// smooth second-order field over the sheet, which puts the corners where they are and keeps the
// edge points. Only on clear evidence: points over the whole sheet (a field is not extrapolated
// into a hidden half) that the field explains much better than the plane alone.
class SheetBend {
  public:
    // A robust homography (RANSAC at `tolerance` pixels), then the bend; none without a homography
    // or with fewer than `minPoints` agreeing.
    static std::optional<SheetFit> Fit(const std::vector<cv::Point2f>& sheet,
                                       const std::vector<cv::Point2f>& frame, double tolerance,
                                       int iterations, int minPoints);
    // The bend on a plane already fitted; `inliers` are the plane's. Without evidence of a bend the
    // plane's corners and inliers come back as they are.
    static SheetFit Refine(const cv::Matx33d& plane, const std::vector<cv::Point2f>& sheet,
                           const std::vector<cv::Point2f>& frame, const std::vector<uchar>& inliers,
                           double tolerance);
    // Frame pixels the bend moves a sheet point by, on top of the plane; none for an empty field.
    static cv::Point2f Shift(const cv::Mat& field, cv::Point2f sheet);
};

}  // namespace platform::ar
