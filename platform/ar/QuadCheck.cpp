/*
 * Judges whether four corners could be the view of a flat printed sheet. IsPlausible tests the
 * shape in the picture alone: turn direction, corner angles, side ratio and area. PoseError fits a
 * rigid pose, projects the sheet back through it and measures how far the corners miss.
 */
#include "platform/ar/QuadCheck.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>

namespace platform::ar {
namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Shoelace sum: corners (0,0), (4,0), (4,3), (0,3) add up to 24 and give 12; the same corners in
// reverse order give -12.
double QuadCheck::Area(const Quad& q) {
    double a = 0;
    for (int i = 0; i < 4; ++i) {
        const auto& p = q[i];
        const auto& n = q[(i + 1) % 4];
        a += static_cast<double>(p.x) * n.y - static_cast<double>(n.x) * p.y;
    }
    return a / 2;  // positive for corners in image order seen from the printed side
}

bool QuadCheck::IsPlausible(const Quad& q, cv::Size frame, const TrackerOptions& o) {
    for (const auto& p : q) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    double shortest = 1e300, longest = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d a = q[(i + 3) % 4], b = q[i], c = q[(i + 1) % 4];
        const cv::Point2d e1 = b - a, e2 = c - b;
        // Every turn the same way: convex and not mirrored.
        if (e1.x * e2.y - e1.y * e2.x <= 0) return false;
        const double len = std::hypot(e2.x, e2.y);
        shortest = std::min(shortest, len);
        longest = std::max(longest, len);
        // The minus sign turns the angle between directions into the inner corner angle, so nearly
        // straight sides come out near 180. A side of zero length has a zero cross product and has
        // already been rejected, so the divisor is not zero.
        const double cosAngle = -(e1.x * e2.x + e1.y * e2.y) / (std::hypot(e1.x, e1.y) * len);
        const double angle = std::acos(std::clamp(cosAngle, -1.0, 1.0)) * 180 / kPi;
        if (angle < o.minCornerAngle || angle > 180 - o.minCornerAngle) return false;
    }
    if (longest <= 0 || shortest / longest < o.minSideRatio) return false;
    const double area = Area(q);
    const double frameArea = static_cast<double>(frame.area());
    return area >= o.minAreaFraction * frameArea && area <= o.maxAreaFactor * frameArea;
}

double QuadCheck::PoseError(const Quad& q, cv::Size2f printedSize, const CameraIntrinsics& camera) {
    const auto pose = TargetGeometry::PoseFromCorners(q, printedSize, camera);
    // -1 lies below any real error, so callers must test the sign before comparing with a limit.
    if (!pose) return -1;
    const Quad back =
        TargetGeometry::ProjectCorners(TargetGeometry::HomographyFromPose(camera, *pose, printedSize));
    double worst = 0;
    for (int i = 0; i < 4; ++i) worst = std::max(worst, cv::norm(back[i] - q[i]));
    const double diagonal = std::max(cv::norm(q[2] - q[0]), cv::norm(q[3] - q[1]));
    return diagonal > 0 ? worst / diagonal : -1;
}

}  // namespace platform::ar
